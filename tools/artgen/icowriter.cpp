/*
 * Builds Windows ICO and CUR files in memory from palettised images, then saves them with
 * writeFileBytes, which the other writers also use. encode first checks every image, then turns
 * each one into a BMP payload with encodeBitmap. It writes the 6-byte header, one 16-byte
 * directory entry per image and the payloads in that order, with offsets counted from the file's
 * start. All multi-byte fields are little-endian through putU8, putU16 and putU32.
 */
#include "icowriter.h"

#include "palette.h"

#include <QSaveFile>

namespace artwork {
namespace {

// The values are the type field of the file header.
enum class Kind { Icon = 1, Cursor = 2 };

void putU8(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
}
void putU16(QByteArray &out, int v)
{
    putU8(out, v);
    putU8(out, v >> 8);
}
void putU32(QByteArray &out, quint32 v)
{
    putU16(out, int(v & 0xffff));
    putU16(out, int(v >> 16));
}

// Rows are padded to whole 4-byte words: 16 pixels at 4 bits give (64 + 31) / 32 * 4 = 8 bytes,
// and the 16-pixel 1-bit mask row gives 4.
int rowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Always returns false, so callers can return its result directly.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// BITMAPINFOHEADER, palette, colour (XOR) bitmap and AND mask, rows bottom-up.
QByteArray encodeBitmap(const IconImage &entry)
{
    // ARGB32 lets every scanline be read as one QRgb per pixel, whatever the source format.
    const QImage image = entry.image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int bits = entry.bitsPerPixel;
    const QList<QRgb> palette = bits == 4 ? vgaPalette() : fixedPalette256();
    const int xorStride = rowBytes(w, bits);
    const int andStride = rowBytes(w, 1);

    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(w));
    putU32(out, quint32(2 * h)); // colour bitmap and mask stacked
    putU16(out, 1);
    putU16(out, bits);
    putU32(out, 0); // BI_RGB
    // Covers both bitmaps: 32 x 32 at 4 bits gives (16 + 4) * 32 = 640 bytes.
    putU32(out, quint32((xorStride + andStride) * h));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0); // all 2^bits colours used
    putU32(out, 0);
    for (QRgb c : palette) {
        putU8(out, qBlue(c));
        putU8(out, qGreen(c));
        putU8(out, qRed(c));
        putU8(out, 0);
    }

    QByteArray mask;
    // Rows go bottom-up; mask rows are collected apart and appended after every colour row.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray colourRow(xorStride, 0);
        QByteArray maskRow(andStride, 0);
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int index = 0; // transparent pixels are black under a set mask bit
            // The leftmost pixel is the top bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (qAlpha(line[x]) < 128)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
            else
                index = nearestIndex(palette, line[x]);
            // At 4 bits, two pixels share a byte, and even x takes the high nibble.
            if (bits == 8)
                colourRow[x] = char(index);
            else
                colourRow[x / 2] = char(colourRow[x / 2] | (x % 2 ? index : index << 4));
        }
        out.append(colourRow);
        mask.append(maskRow);
    }
    out.append(mask);
    return out;
}

QByteArray encode(Kind kind, const QList<IconImage> &images, QString *error)
{
    if (images.isEmpty()) {
        fail(error, QStringLiteral("no images"));
        return {};
    }
    for (const IconImage &entry : images) {
        const QSize size = entry.image.size();
        // The directory stores width and height in one byte each, hence the 255 limit.
        if (size.isEmpty() || size.width() > 255 || size.height() > 255) {
            fail(error, QStringLiteral("image size %1x%2 not supported").arg(size.width()).arg(size.height()));
            return {};
        }
        if (entry.bitsPerPixel != 4 && entry.bitsPerPixel != 8) {
            fail(error, QStringLiteral("%1 bits per pixel not supported").arg(entry.bitsPerPixel));
            return {};
        }
    }

    QList<QByteArray> bitmaps;
    for (const IconImage &entry : images)
        bitmaps.append(encodeBitmap(entry));

    QByteArray out;
    putU16(out, 0);
    putU16(out, int(kind));
    putU16(out, int(images.size()));
    // The first payload follows the header and directory: three images give 6 + 48 = 54.
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const IconImage &entry = images[i];
        putU8(out, entry.image.width());
        putU8(out, entry.image.height());
        putU8(out, entry.bitsPerPixel == 4 ? 16 : 0); // 0 stands for 256 and more
        putU8(out, 0);
        // Cursor entries hold the hotspot where icons hold planes and bit count.
        if (kind == Kind::Cursor) {
            putU16(out, entry.hotspot.x());
            putU16(out, entry.hotspot.y());
        } else {
            putU16(out, 1); // planes
            putU16(out, entry.bitsPerPixel);
        }
        putU32(out, quint32(bitmaps[i].size()));
        putU32(out, offset);
        offset += quint32(bitmaps[i].size());
    }
    for (const QByteArray &bitmap : bitmaps)
        out.append(bitmap);
    return out;
}

} // namespace

bool writeIco(const QList<IconImage> &images, const QString &path, QString *error)
{
    const QByteArray bytes = encode(Kind::Icon, images, error);
    return !bytes.isEmpty() && writeFileBytes(bytes, path, error);
}

bool writeCur(const QList<IconImage> &images, const QString &path, QString *error)
{
    const QByteArray bytes = encode(Kind::Cursor, images, error);
    return !bytes.isEmpty() && writeFileBytes(bytes, path, error);
}

bool writeFileBytes(const QByteArray &bytes, const QString &path, QString *error)
{
    // QSaveFile writes a temporary file that replaces path only on commit, so a failed write
    // leaves any earlier file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace artwork
