#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

namespace artwork {

// One image of an icon or cursor file. The picture is quantised to a fixed palette:
// the VGA colours for 4 bits per pixel, fixedPalette256() for 8. Pixels with
// alpha below 128 become transparent through the AND mask.
struct IconImage
{
    QImage image; // at most 255 x 255
    int bitsPerPixel = 4; // 4 or 8
    QPoint hotspot; // cursors only
};

// Windows icon (type 1) and cursor (type 2) files with palettised BMP images and
// 1-bit AND masks. No Debian library writes these depths, so the format is written here.
bool writeIco(const QList<IconImage> &images, const QString &path, QString *error = nullptr);
bool writeCur(const QList<IconImage> &images, const QString &path, QString *error = nullptr);

// Writes bytes to path in one go (through a temporary file), for all the generator's output.
bool writeFileBytes(const QByteArray &bytes, const QString &path, QString *error);

} // namespace artwork
