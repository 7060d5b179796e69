#include "ui/pictures.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace pictures {

QIcon programIcon()
{
    // Qt's icon reader keeps, of the two 32 x 32 images, the one with 256 colours.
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
    QFile file(QStringLiteral(":/pictures/hand.cur"));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QPixmap hand;
    // 6 bytes of file header, then the first image's 16-byte directory entry, whose
    // fields at 4 and 6 hold the active point (the fingertip): Qt's reader drops it.
    constexpr qsizetype HotSpotX = 6 + 4;
    constexpr qsizetype HotSpotY = 6 + 6;
    if (bytes.size() < HotSpotY + 2 || !hand.loadFromData(bytes, "cur"))
        return QCursor(Qt::PointingHandCursor);
    return QCursor(hand, qFromLittleEndian<quint16>(bytes.constData() + HotSpotX),
                   qFromLittleEndian<quint16>(bytes.constData() + HotSpotY));
}

QCursor penHandPointer()
{
    // The 32 x 32 image is the pointer; an icon has no active point, so its centre is.
    QImageReader reader(QStringLiteral(":/pictures/penhand.ico"));
    do {
        const QImage image = reader.read();
        if (image.width() == 32)
            return QCursor(QPixmap::fromImage(image), 16, 16);
    } while (reader.jumpToNextImage());
    return QCursor(Qt::CrossCursor);
}

} // namespace pictures
