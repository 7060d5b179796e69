#include "ui/form2.h"

#include "ui/pictures.h"

#include "toolkit/controls.h"
#include "toolkit/screen.h"

#include <QShortcut>

Form2::Form2(QWidget *parent) : tk::Form(parent)
{
    setWindowTitle(QStringLiteral("?"));
    setWindowIcon(pictures::programIcon());
    resize(tk::twipsToPixelsX(10110), tk::twipsToPixelsY(7830));

    Image1 = new tk::Image(this);
    tk::Move(Image1, 120, 120, 9945, 7650);
    Image1->setAutoFillBackground(false);
    // A sunken border two pixels wide; the picture at its natural size, never scaled.
    Image1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1->setLineWidth(2);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setPixmap(pictures::aboutPicture());
    Image1->setAccessibleName(QStringLiteral("Come si usa Tabulino"));
    Image1->setAccessibleDescription(
        QStringLiteral("1) Doppio clic su una cartella; 2) Seleziona cartella; 3) Aggiungi alla lista; 4) Stampa. "
                       "Opzionali: titolo della lista, cancella tutta la lista, grandezza e nome del font."));

    // Escape closes the window, as its frame's close box does.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}
