#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QPoint>

namespace tk {

// Decoders for the few small picture kinds the program ships, so start-up does not
// have to find and load Qt's image plugins. Every read is checked against the data:
// damaged input gives an empty result, never a crash. Images come out as
// QImage::Format_ARGB32_Premultiplied, ready for QPixmap and QCursor.

// One image of an icon or cursor file, with the cursor's hotspot ((0,0) for icons).
struct IconImage
{
    QImage image;
    QPoint hotspot;
    int bitCount = 0;
};

// Every image of a Windows .ico (type 1) or .cur (type 2) file, in directory order.
// Empty on malformed or unsupported data (never crashes, never reads out of bounds).
// Reads uncompressed 1, 4, 8, 24 and 32 bit images up to 256x256; PNG-compressed
// entries are left out of the list.
QList<IconImage> readIconFile(QByteArrayView data);

// The first frame of a GIF87a/GIF89a file composed on its logical screen, transparent
// where nothing is drawn or the frame's transparent colour is; a null QImage on bad data.
QImage readGifFile(QByteArrayView data);

} // namespace tk
