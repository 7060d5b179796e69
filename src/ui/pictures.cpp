#include "ui/pictures.h"

#include "toolkit/picturefile.h"

#include <QFile>

#include <algorithm>

namespace pictures {

namespace {

QByteArray resource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The small pictures go through the toolkit's own readers: loading Qt's image plugins
// for them would be most of their cost at start-up.
QList<tk::IconImage> iconImages(const QString &path)
{
    return tk::readIconFile(resource(path));
}

} // namespace

QIcon programIcon()
{
    // Of two images of one size, the one with more colours, as Windows would show.
    QList<tk::IconImage> best;
    for (const tk::IconImage &i : iconImages(QStringLiteral(":/pictures/tabulino.ico"))) {
        auto same = std::find_if(best.begin(), best.end(),
                                 [&](const tk::IconImage &b) { return b.image.size() == i.image.size(); });
        if (same == best.end())
            best.append(i);
        else if (i.bitCount > same->bitCount)
            *same = i;
    }
    QIcon icon;
    for (const tk::IconImage &i : best)
        icon.addPixmap(QPixmap::fromImage(i.image));
    return icon;
}

QPixmap logo()
{
    return QPixmap::fromImage(tk::readGifFile(resource(QStringLiteral(":/pictures/logo.gif"))));
}

QPixmap aboutPicture()
{
    return QPixmap(QStringLiteral(":/pictures/about.jpg"));
}

QCursor handPointer()
{
    // The fingertip is the active point, as the cursor file says.
    const QList<tk::IconImage> images = iconImages(QStringLiteral(":/pictures/hand.cur"));
    if (images.isEmpty())
        return QCursor(Qt::PointingHandCursor);
    const tk::IconImage &hand = images.first();
    return QCursor(QPixmap::fromImage(hand.image), hand.hotspot.x(), hand.hotspot.y());
}

QCursor penHandPointer()
{
    // The 32 x 32 image is the pointer; an icon has no hotspot, so its centre is the
    // active point.
    for (const tk::IconImage &i : iconImages(QStringLiteral(":/pictures/penhand.ico")))
        if (i.image.width() == 32)
            return QCursor(QPixmap::fromImage(i.image), 16, 16);
    return QCursor(Qt::CrossCursor);
}

} // namespace pictures
