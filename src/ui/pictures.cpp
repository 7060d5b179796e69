/*
 * Turns the pixel arrays built into the program by picturepixels.h into Qt icons, pixmaps and
 * cursors, without reading any file; only the about picture is loaded, from the Qt resource
 * ":/pictures/about.jpg".
 */
#include "ui/pictures.h"

#include "ui/picturepixels.h"

namespace pictures {

namespace {

// The built-in pixels, not copied.
QImage builtIn(const picturepixels::Image &image)
{
    // Each row is width × 4 bytes because every pixel is one quint32; the QImage wraps the static
    // arrays, which live as long as the program.
    return QImage(reinterpret_cast<const uchar *>(image.pixels), image.width, image.height, image.width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    // Each size goes in as its own pixmap, so QIcon can pick the closest size when asked for one.
    for (int i = 0; i < picturepixels::iconCount; ++i)
        icon.addPixmap(QPixmap::fromImage(builtIn(picturepixels::icon[i])));
    return icon;
}

QPixmap logo()
{
    return QPixmap::fromImage(builtIn(picturepixels::logo));
}

QPixmap aboutPicture()
{
    return QPixmap(QStringLiteral(":/pictures/about.jpg"));
}

QCursor handPointer()
{
    return QCursor(QPixmap::fromImage(builtIn(picturepixels::hand)), picturepixels::handSpotX,
                   picturepixels::handSpotY);
}

QCursor penHandPointer()
{
    // An icon has no active point, so its centre is.
    return QCursor(QPixmap::fromImage(builtIn(picturepixels::penHand)), 16, 16);
}

} // namespace pictures
