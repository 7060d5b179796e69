#include "toolkit/picturefile.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace tk {

namespace {

quint16 le16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads forward through the data; a read past the end fails instead of happening.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data)
        : m_pos(reinterpret_cast<const uchar *>(data.data())), m_end(m_pos + data.size())
    { }

    // n bytes from here on, or nullptr when fewer are left.
    const uchar *take(qsizetype n)
    {
        if (n < 0 || m_end - m_pos < n)
            return nullptr;
        const uchar *p = m_pos;
        m_pos += n;
        return p;
    }

    // The next byte, or -1 at the end.
    int byte() { return m_pos < m_end ? *m_pos++ : -1; }

private:
    const uchar *m_pos;
    const uchar *m_end;
};

// ---- ICO / CUR ----

// Windows makes nothing bigger; a larger size in a header is damage, not a picture.
constexpr qint32 MaxIconSide = 256;
constexpr qsizetype DirHeaderSize = 6;
constexpr qsizetype DirEntrySize = 16;
constexpr quint32 InfoHeaderSize = 40;

bool bit(const uchar *row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// One BITMAPINFOHEADER image of an icon resource; null when damaged or of a kind we
// do not read.
QImage readIconBitmap(const uchar *p, qsizetype size, int *bitCount)
{
    if (size < qsizetype(InfoHeaderSize))
        return {};
    const quint32 headerSize = le32(p);
    const auto width = qint32(le32(p + 4));
    const auto doubleHeight = qint32(le32(p + 8));
    const int bits = le16(p + 14);
    const quint32 compression = le32(p + 16);
    const quint32 colorsUsed = le32(p + 32);

    // The height counts the colour bitmap and the mask together.
    if (headerSize < InfoHeaderSize || headerSize > quint32(size) || compression != 0)
        return {};
    if (width < 1 || width > MaxIconSide || doubleHeight < 2 || doubleHeight > 2 * MaxIconSide || doubleHeight % 2 != 0)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    const int height = doubleHeight / 2;

    // Palette images carry 2^bits colours unless told fewer; deeper ones may still
    // carry a (useless to us) colour table that has to be stepped over.
    quint32 paletteCount = colorsUsed;
    if (bits <= 8) {
        if (colorsUsed > (1u << bits))
            return {};
        if (colorsUsed == 0)
            paletteCount = 1u << bits;
    } else if (colorsUsed > 256) {
        return {};
    }

    const qsizetype colorStride = ((qsizetype(width) * bits + 31) / 32) * 4;
    const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
    const qsizetype paletteOffset = headerSize;
    const qsizetype colorOffset = paletteOffset + qsizetype(paletteCount) * 4;
    const qsizetype maskOffset = colorOffset + colorStride * height;
    if (maskOffset + maskStride * height > size)
        return {};

    QRgb palette[256];
    if (bits <= 8) {
        for (quint32 i = 0; i < 256; ++i) {
            if (i < paletteCount) {
                const uchar *q = p + paletteOffset + i * 4;
                palette[i] = qRgb(q[2], q[1], q[0]);
            } else {
                // Indices past a short palette: black, as they are undefined anyway.
                palette[i] = qRgb(0, 0, 0);
            }
        }
    }

    // 32-bit icons made before alpha existed leave it zero and rely on the mask.
    bool useAlpha = false;
    if (bits == 32) {
        for (int y = 0; y < height && !useAlpha; ++y) {
            const uchar *row = p + colorOffset + colorStride * y;
            for (int x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
            }
        }
    }

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uchar *row = p + colorOffset + colorStride * (height - 1 - y);
        const uchar *mask = p + maskOffset + maskStride * (height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c;
            switch (bits) {
            case 1:
                c = palette[bit(row, x)];
                break;
            case 4:
                c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                c = palette[row[x]];
                break;
            case 24:
                c = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default:
                c = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                if (useAlpha) {
                    out[x] = qPremultiply(c);
                    continue;
                }
                c |= 0xFF000000;
                break;
            }
            out[x] = bit(mask, x) ? 0 : c;
        }
    }
    *bitCount = bits;
    return image;
}

// ---- GIF ----

// The format allows 65535x65535; far beyond any picture we would ship.
constexpr qint64 MaxGifPixels = 16 * 1024 * 1024;
constexpr int MaxLzwCodes = 4096;

struct ColorTable
{
    const uchar *rgb = nullptr;
    int count = 0;
};

// Reads a colour table of 2^(size+1) entries when the flag says there is one.
bool readColorTable(ByteReader &in, int flags, ColorTable *table)
{
    if (!(flags & 0x80))
        return true;
    table->count = 2 << (flags & 0x07);
    table->rgb = in.take(qsizetype(table->count) * 3);
    return table->rgb != nullptr;
}

// Steps over data sub-blocks up to and including the empty one that ends them.
bool skipSubBlocks(ByteReader &in)
{
    for (;;) {
        const int n = in.byte();
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!in.take(n))
            return false;
    }
}

// Puts decoded colour indices on the screen in the order the frame sends them,
// following the interlace passes and clipping to the screen.
class FramePainter
{
public:
    FramePainter(QImage *screen, const ColorTable &table, int transparent, QRect frame, bool interlaced)
        : m_screen(screen),
          m_frame(frame),
          m_transparent(transparent),
          m_interlaced(interlaced),
          m_left(qint64(frame.width()) * frame.height())
    {
        for (int i = 0; i < 256; ++i) {
            if (i < table.count) {
                const uchar *c = table.rgb + i * 3;
                m_colors[i] = qRgb(c[0], c[1], c[2]);
            } else {
                m_colors[i] = qRgb(0, 0, 0);
            }
        }
        startRow();
    }

    bool full() const { return m_left == 0; }

    void put(uchar index)
    {
        if (m_left == 0)
            return;
        if (m_out && index != m_transparent) {
            const int x = m_frame.left() + m_x;
            if (x < m_screen->width())
                m_out[x] = m_colors[index];
        }
        --m_left;
        if (++m_x == m_frame.width()) {
            m_x = 0;
            nextRow();
        }
    }

private:
    void nextRow()
    {
        if (!m_interlaced) {
            ++m_y;
        } else {
            // Interlaced rows come every 8th from 0, every 8th from 4, every 4th
            // from 2, then every 2nd from 1.
            static constexpr int start[] = {0, 4, 2, 1};
            static constexpr int step[] = {8, 8, 4, 2};
            m_y += step[m_pass];
            while (m_y >= m_frame.height() && m_pass < 3) {
                ++m_pass;
                m_y = start[m_pass];
            }
        }
        startRow();
    }

    void startRow()
    {
        const int y = m_frame.top() + m_y;
        m_out = y < m_screen->height() ? reinterpret_cast<QRgb *>(m_screen->scanLine(y)) : nullptr;
    }

    QImage *m_screen;
    QRect m_frame;
    int m_transparent;
    bool m_interlaced;
    qint64 m_left;
    int m_x = 0;
    int m_y = 0;
    int m_pass = 0;
    QRgb *m_out = nullptr;
    QRgb m_colors[256];
};

// Decodes the frame's LZW stream until the frame is full. False when the stream
// holds a code that cannot be there or ends before the frame is complete.
bool decodeLzw(const std::vector<uchar> &data, int minCodeSize, FramePainter &out)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;

    // Each code is its prefix code plus one last index; the first index and the
    // length are kept so strings can be written without walking twice.
    std::array<quint16, MaxLzwCodes> prefix;
    std::array<uchar, MaxLzwCodes> suffix;
    std::array<uchar, MaxLzwCodes> first;
    std::array<quint16, MaxLzwCodes> length;
    std::array<uchar, MaxLzwCodes> chain;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = uchar(i);
        first[i] = uchar(i);
        length[i] = 1;
    }

    int next = clear + 2;
    int codeSize = minCodeSize + 1;
    int previous = -1;
    quint32 bits = 0;
    int bitCount = 0;
    size_t pos = 0;

    while (!out.full()) {
        while (bitCount < codeSize) {
            if (pos == data.size())
                return false;
            bits |= quint32(data[pos++]) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            next = clear + 2;
            codeSize = minCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        // Only the code about to be made may be used before it exists, and only
        // when there is a previous string to make it from.
        if (code > next || (code == next && previous < 0))
            return false;

        if (previous >= 0 && next < MaxLzwCodes) {
            prefix[next] = quint16(previous);
            suffix[next] = code == next ? first[previous] : first[code];
            first[next] = first[previous];
            length[next] = quint16(length[previous] + 1);
            ++next;
            // Once the table is full it stays as it is until a clear code.
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        const int n = length[code];
        int c = code;
        for (int i = n - 1; i >= 0; --i) {
            chain[i] = suffix[c];
            c = prefix[c];
        }
        for (int i = 0; i < n; ++i)
            out.put(chain[i]);
        previous = code;
    }
    return out.full();
}

} // namespace

QList<IconImage> readIconFile(QByteArrayView data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    const qsizetype size = data.size();
    if (size < DirHeaderSize)
        return {};
    const int type = le16(bytes + 2);
    const int count = le16(bytes + 4);
    if (le16(bytes) != 0 || (type != 1 && type != 2))
        return {};
    const qsizetype directoryEnd = DirHeaderSize + qsizetype(count) * DirEntrySize;
    if (directoryEnd > size)
        return {};

    QList<IconImage> images;
    images.reserve(count);
    for (int i = 0; i < count; ++i) {
        const uchar *entry = bytes + DirHeaderSize + i * DirEntrySize;
        const quint32 length = le32(entry + 8);
        const quint32 offset = le32(entry + 12);
        if (offset < directoryEnd || offset > size || length > size - offset)
            return {};
        const uchar *resource = bytes + offset;
        if (length >= 4 && std::memcmp(resource, "\x89PNG", 4) == 0)
            continue;
        IconImage icon;
        icon.image = readIconBitmap(resource, length, &icon.bitCount);
        if (icon.image.isNull())
            return {};
        // In a cursor the planes and bit count fields hold the hotspot instead.
        if (type == 2)
            icon.hotspot = QPoint(le16(entry + 4), le16(entry + 6));
        images.append(icon);
    }
    return images;
}

QImage readGifFile(QByteArrayView data)
{
    ByteReader in(data);
    const uchar *header = in.take(13);
    if (!header || (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0))
        return {};
    const int screenWidth = le16(header + 6);
    const int screenHeight = le16(header + 8);
    if (screenWidth == 0 || screenHeight == 0 || qint64(screenWidth) * screenHeight > MaxGifPixels)
        return {};
    ColorTable globalTable;
    if (!readColorTable(in, header[10], &globalTable))
        return {};

    // Extensions up to the first image; only the graphic control one matters to us.
    int transparent = -1;
    for (;;) {
        const int introducer = in.byte();
        if (introducer == 0x2C)
            break;
        if (introducer != 0x21)
            return {};
        const int label = in.byte();
        if (label == 0xF9) {
            const int n = in.byte();
            const uchar *control = n >= 4 ? in.take(n) : nullptr;
            if (!control)
                return {};
            transparent = (control[0] & 0x01) ? control[3] : -1;
        } else if (label < 0) {
            return {};
        }
        if (!skipSubBlocks(in))
            return {};
    }

    const uchar *descriptor = in.take(9);
    if (!descriptor)
        return {};
    const QRect frame(le16(descriptor), le16(descriptor + 2), le16(descriptor + 4), le16(descriptor + 6));
    const int flags = descriptor[8];
    if (frame.isEmpty() || qint64(frame.width()) * frame.height() > MaxGifPixels)
        return {};
    ColorTable localTable;
    if (!readColorTable(in, flags, &localTable))
        return {};
    const ColorTable &table = localTable.count ? localTable : globalTable;
    if (table.count == 0)
        return {};

    const int minCodeSize = in.byte();
    if (minCodeSize < 2 || minCodeSize > 8)
        return {};
    std::vector<uchar> lzw;
    for (;;) {
        const int n = in.byte();
        if (n < 0)
            return {};
        if (n == 0)
            break;
        const uchar *block = in.take(n);
        if (!block)
            return {};
        lzw.insert(lzw.end(), block, block + n);
    }

    QImage screen(screenWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
    if (screen.isNull())
        return {};
    screen.fill(0);
    FramePainter painter(&screen, table, transparent, frame, flags & 0x40);
    if (!decodeLzw(lzw, minCodeSize, painter))
        return {};
    return screen;
}

} // namespace tk
