#include "ui/form2.h"

#include "ui/pictures.h"

#include "toolkit/controls.h"
#include "toolkit/screen.h"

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
}
