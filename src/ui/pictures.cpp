#include "pictures.h"

#include <QImageReader>

namespace pictures {

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/pictures/tabulino.ico"));
}

QPixmap logo()
{
    return QPixmap(QStringLiteral(":/pictures/logo.gif"));
}

QPixmap aboutPicture()
{
    return QPixmap(QStringLiteral(":/pictures/about.jpg"));
}

QCursor handPointer()
{
    // The fingertip is the active point.
    const QPixmap hand(QStringLiteral(":/pictures/hand.cur"));
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 12, 1);
}

QCursor penHandPointer()
{
    // An icon has no hotspot: its centre is the active point.
    QImageReader reader(QStringLiteral(":/pictures/penhand.ico"));
    QPixmap pen;
    // The 32 x 32 image is the pointer.
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        const QImage img = reader.read();
        if (img.width() == 32) {
            pen = QPixmap::fromImage(img);
            break;
        }
    }
    return pen.isNull() ? QCursor(Qt::CrossCursor) : QCursor(pen, pen.width() / 2, pen.height() / 2);
}

} // namespace pictures
