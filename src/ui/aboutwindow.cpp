#include "ui/aboutwindow.h"

#include "ui/layoutpixels.h"
#include "ui/pictures.h"

#include "toolkit/controls.h"

#include <QShortcut>

AboutWindow::AboutWindow(QWidget *parent) : tk::Window(parent)
{
    setWindowTitle(QStringLiteral("?"));
    setWindowIcon(pictures::programIcon());
    resize(layout::aboutPixels());

    logo = new tk::Image(this);
    logo->setGeometry(layout::pixels(layout::AboutPicture));
    logo->setAutoFillBackground(false);
    // A sunken border two pixels wide; the picture at its natural size, never scaled.
    logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    logo->setLineWidth(2);
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setScaledContents(false);
    logo->setPixmap(pictures::aboutPicture());
    logo->setAccessibleName(QStringLiteral("Come si usa Tabulino"));
    logo->setAccessibleDescription(
        QStringLiteral("1) Doppio clic su una cartella; 2) Seleziona cartella; 3) Aggiungi alla lista; 4) Stampa. "
                       "Opzionali: titolo della lista, cancella tutta la lista, grandezza e nome del font."));

    // Escape closes the window, as its frame's close box does.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}
