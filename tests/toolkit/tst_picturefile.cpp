/*
 * Tests tk::readIconFile and tk::readGifFile on icon, cursor and GIF data built here and on real
 * files read from PICTURES_DIR. Pictures are written as rows of letters: art() turns them into the
 * expected image, while bitmapOf with iconFile, and GifBuilder with its own LZW encoder, turn the
 * same letters into file bytes. Each decoded image must match exactly in premultiplied ARGB, and
 * where Qt's plugins read the data alike it must match them too. Bad files, every truncation of
 * the real files, and single damaged bytes must be refused or give a sane picture; ExactBytes
 * hands the readers buffers with no spare bytes, so an address sanitizer sees any overread.
 */
#include "toolkit/picturefile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <map>
#include <memory>

namespace {

// ---- Pictures written as letters, one letter a pixel ----

// The sixteen colours of the classic Windows palette, plus '.' for nothing at all.
QRgb letterColor(char letter)
{
    // 'k' through 'w' are the sixteen opaque colours; upper case marks the darker half where both
    // cases exist.
    switch (letter) {
    case 'k':
        return qRgb(0, 0, 0);
    case 'R':
        return qRgb(128, 0, 0);
    case 'G':
        return qRgb(0, 128, 0);
    case 'Y':
        return qRgb(128, 128, 0);
    case 'B':
        return qRgb(0, 0, 128);
    case 'M':
        return qRgb(128, 0, 128);
    case 'C':
        return qRgb(0, 128, 128);
    case 's':
        return qRgb(192, 192, 192);
    case 'd':
        return qRgb(128, 128, 128);
    case 'r':
        return qRgb(255, 0, 0);
    case 'g':
        return qRgb(0, 255, 0);
    case 'y':
        return qRgb(255, 255, 0);
    case 'b':
        return qRgb(0, 0, 255);
    case 'm':
        return qRgb(255, 0, 255);
    case 'c':
        return qRgb(0, 255, 255);
    case 'w':
        return qRgb(255, 255, 255);
    default:
        // '.' and any other letter give 0, a fully transparent pixel that is also a valid
        // premultiplied value.
        return 0;
    }
}

QImage art(const QList<QByteArray> &rows)
{
    // Width comes from the first row, and every row must be at least that long, since rows[y][x]
    // is read up to it; letter colours are opaque or zero, so they go into the premultiplied image
    // unchanged.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, letterColor(rows[y][x]));
    return image;
}

QList<QRgb> paletteOf(const QByteArray &letters)
{
    // Palette entries follow the order of the letters, so a letter's place in the string is its
    // palette index, as bitmapOf and indicesOf expect.
    QList<QRgb> palette;
    for (char c : letters)
        palette << letterColor(c);
    return palette;
}

// A regular but not repeating-by-row pattern of letters for larger pictures.
QList<QByteArray> patternArt(int width, int height, const QByteArray &letters, bool holes)
{
    QList<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x)
            row += (holes && (x * 7 + y * 3) % 11 == 0) ? '.' : letters[(x + 2 * y + x * y) % letters.size()];
        rows << row;
    }
    return rows;
}

// Where two images differ, both read as straight ARGB; fully transparent pixels are
// all alike whatever their colour bits say.
QString difference(const QImage &ours, const QImage &theirs)
{
    // A size mismatch is reported before any pixel is compared; an empty result means alike, which
    // callers compare with QString().
    if (ours.size() != theirs.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(ours.width())
            .arg(ours.height())
            .arg(theirs.width())
            .arg(theirs.height());
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            // Two pixels count as different only when at least one has some alpha; fully
            // transparent pixels with different colour bits are equal.
            if (pa != pb && (qAlpha(pa) != 0 || qAlpha(pb) != 0))
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(pa, 8, 16, QLatin1Char('0'))
                    .arg(pb, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// Where two images differ in their exact premultiplied values.
QString exactDifference(const QImage &ours, const QImage &expected)
{
    if (ours.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(ours.width())
            .arg(ours.height())
            .arg(expected.width())
            .arg(expected.height());
    // Unlike difference(), there is no leeway for transparent pixels: a zero-alpha pixel must be
    // all zero on both sides.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

// A premultiplied pixel never has a colour component above its alpha.
bool validPremultiplied(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Scan lines are read as QRgb, so the image must be a 32-bit format; callers check that it
        // is ARGB32_Premultiplied first.
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (qRed(row[x]) > a || qGreen(row[x]) > a || qBlue(row[x]) > a)
                return false;
        }
    }
    return true;
}

// The bytes in a buffer of exactly their size, so a read past the end is one the
// address sanitizer sees (a QByteArray has spare room and a terminating zero).
class ExactBytes
{
public:
    // With size 0, as in the first cut of truncated(), this holds a zero-length array and gives an
    // empty view.
    ExactBytes(const char *data, qsizetype size) : m_data(new char[size]), m_size(size)
    {
        std::memcpy(m_data.get(), data, size);
    }
    QByteArrayView view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    qsizetype m_size;
};

QByteArray picture(const QString &name)
{
    // PICTURES_DIR comes from the build. A missing file ends the whole run, rather than letting
    // tests compare against empty data.
    QFile file(QStringLiteral(PICTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(file.fileName()));
    return file.readAll();
}

// What Qt's own image plugins make of the data: the reference for the real pictures.
QList<QImage> qtImages(const QByteArray &data, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // For GIF only the first frame is read, which is all the reader under test decodes.
    if (format == "gif")
        return {reader.read()};
    // Qt's icon reader hands out the first image again on every read() unless told
    // which one to read.
    QList<QImage> images;
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        images << reader.read();
    }
    return images;
}

void put16(QByteArray &out, int v)
{
    char b[2];
    // Numbers go out low byte first, as icon and GIF files store them; v is cut to its low 16
    // bits.
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

void put32(QByteArray &out, qint64 v)
{
    // Taking qint64 lets callers pass both 0xFFFFFFFF and negatives such as -5; the cast keeps the
    // low 32 bits, so -5 is written as FB FF FF FF.
    char b[4];
    qToLittleEndian<quint32>(quint32(v), b);
    out.append(b, 4);
}

QByteArray patched16(QByteArray data, int at, int v)
{
    // The data is taken by value, so each patch returns a changed copy and the original stays
    // intact for the next row; the field must lie wholly inside the data.
    qToLittleEndian<quint16>(quint16(v), data.data() + at);
    return data;
}

QByteArray patched32(QByteArray data, int at, qint64 v)
{
    qToLittleEndian<quint32>(quint32(v), data.data() + at);
    return data;
}

QByteArray patched8(QByteArray data, int at, int v)
{
    data[at] = char(v);
    return data;
}

// ---- Icon and cursor files ----

// One image of an icon file as we write it: palette indices (up to 8 bits) or
// 0xAARRGGBB values, top row first, and which pixels the mask hides.
struct Bitmap
{
    // Width and height are in pixels, and bits is the bit count the header declares: 1, 4, 8, 24
    // or 32 here.
    int width = 0;
    int height = 0;
    int bits = 0;
    // Colours written to the file's table; only the low 24 bits are kept.
    QList<QRgb> palette;
    QList<quint32> pixels;
    // One flag per pixel, in the same top-row-first order as pixels; true sets the mask bit.
    QList<bool> hidden;
    int colorsUsed = -1; // -1: 0 for a full palette, else its size
    // Written to the directory only for cursor files (type 2).
    QPoint hotspot;
    QByteArray png; // written instead of a bitmap when set
};

// A bitmap showing the letters: palette pictures use the palette's letters, deeper
// ones the colours themselves; '.' is hidden by the mask with `under` beneath it.
Bitmap bitmapOf(const QList<QByteArray> &rows, int bits, const QByteArray &paletteLetters = {}, quint32 under = 0)
{
    Bitmap b;
    // Size comes from the first row and the row count.
    b.width = int(rows.first().size());
    b.height = int(rows.size());
    b.bits = bits;
    b.palette = paletteOf(paletteLetters);
    for (const QByteArray &row : rows) {
        for (char c : row) {
            b.hidden << (c == '.');
            if (c == '.')
                b.pixels << under;
            else if (bits <= 8)
                b.pixels << quint32(paletteLetters.indexOf(c));
            else
                b.pixels << (bits == 32 ? letterColor(c) & 0x00FFFFFF : letterColor(c));
        }
    }
    return b;
}

// Builds an icon (type 1) or cursor (type 2) file: a 6-byte header, one 16-byte directory entry
// per image, then each image's data in order, either its PNG bytes or a 40-byte bitmap header, the
// palette, the colour bits and the 1-bit mask.
QByteArray iconFile(int type, const QList<Bitmap> &bitmaps)
{
    QList<QByteArray> resources;
    for (const Bitmap &b : bitmaps) {
        if (!b.png.isEmpty()) {
            resources << b.png;
            continue;
        }
        // Rows of both the colour bits and the mask are padded to whole 32-bit words: a 33-pixel
        // row at 1 bit takes (33+31)/32*4 = 8 bytes, and a 3-pixel row at 24 bits takes
        // (72+31)/32*4 = 12.
        const int colorStride = (b.width * b.bits + 31) / 32 * 4;
        const int maskStride = (b.width + 31) / 32 * 4;
        QByteArray colorBits(colorStride * b.height, 0);
        QByteArray maskBits(maskStride * b.height, 0);
        for (int y = 0; y < b.height; ++y) {
            // Bottom row first.
            char *row = colorBits.data() + colorStride * (b.height - 1 - y);
            char *mask = maskBits.data() + maskStride * (b.height - 1 - y);
            for (int x = 0; x < b.width; ++x) {
                const quint32 v = b.pixels[y * b.width + x];
                if (b.bits <= 8) {
                    const int bitPos = x * b.bits;
                    // Indices are packed from the high bits down: at 4 bits, x=0 shifts by 4 and
                    // x=1 by 0; at 1 bit, x=3 shifts by 8-1-3 = 4.
                    row[bitPos / 8] = char(row[bitPos / 8] | (v << (8 - b.bits - bitPos % 8)));
                } else {
                    const int bytes = b.bits / 8;
                    // Deep pixels go low byte first, so 0xAARRGGBB is stored as blue, green, red,
                    // then alpha at 32 bits.
                    for (int i = 0; i < bytes; ++i)
                        row[x * bytes + i] = char(v >> (8 * i));
                }
                if (b.hidden[y * b.width + x])
                    mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
            }
        }
        // colorsUsed is written as given when set; otherwise a palette shorter than 2^bits writes
        // its length (5 for "rgbyw" at 8 bits), and a full palette or a deep image writes 0.
        const int used = b.colorsUsed >= 0                    ? b.colorsUsed
            : b.bits <= 8 && b.palette.size() < (1 << b.bits) ? int(b.palette.size())
                                                              : 0;
        QByteArray dib;
        // The standard 40-byte bitmap info header: size, width, height, planes, bit count,
        // compression, image size, two resolutions, colours used and colours important.
        // badIcons_data patches width at +4, height at +8, bit count at +14, compression at +16
        // and colours used at +32.
        put32(dib, 40);
        put32(dib, b.width);
        // The height counts colour and mask together, so a 3-row image declares 6.
        put32(dib, b.height * 2);
        put16(dib, 1);
        put16(dib, b.bits);
        put32(dib, 0);
        put32(dib, colorBits.size() + maskBits.size());
        put32(dib, 0);
        put32(dib, 0);
        put32(dib, used);
        put32(dib, 0);
        for (QRgb c : b.palette)
            put32(dib, c & 0x00FFFFFF);
        resources << dib + colorBits + maskBits;
    }

    QByteArray out;
    // Header: reserved 0, the type, and the image count.
    put16(out, 0);
    put16(out, type);
    put16(out, int(bitmaps.size()));
    // Image data starts right after the header and the directory: with one image at 6 + 16 = 22,
    // the offset badIcons_data calls Dib.
    qint64 offset = 6 + 16 * bitmaps.size();
    for (int i = 0; i < bitmaps.size(); ++i) {
        const Bitmap &b = bitmaps[i];
        // Width and height get one byte each, so only the low byte survives: 256 is written as 0
        // and 257 as 1.
        out += char(b.width & 0xFF);
        out += char(b.height & 0xFF);
        // Colour count is given only for 1- and 4-bit palettes (2 or 16), else 0.
        out += char(b.bits <= 4 ? 1 << b.bits : 0);
        out += char(0);
        // For cursors these two fields hold the hotspot; for icons they hold 1 plane and the bit
        // count.
        put16(out, type == 2 ? b.hotspot.x() : 1);
        put16(out, type == 2 ? b.hotspot.y() : b.bits);
        // Size at entry offset 8 and data offset at 12, the fields the Entry + 8 and Entry + 12
        // patches overwrite.
        put32(out, resources[i].size());
        put32(out, offset);
        offset += resources[i].size();
    }
    for (const QByteArray &r : resources)
        out += r;
    return out;
}

// ---- GIF files ----

class BitWriter
{
public:
    // Codes are packed least significant bit first, as GIF streams require: each code sits above
    // the bits already waiting, and full bytes go out low first. Code 5 of 3 bits then code 2 of 3
    // bits leaves 5 | 2<<3 = 21 waiting, 6 bits.
    void write(int code, int size)
    {
        m_bits |= quint32(code) << m_count;
        m_count += size;
        // Codes are at most 12 bits and fewer than 8 bits are left waiting, so the 32-bit holder
        // never overflows.
        while (m_count >= 8) {
            m_out += char(m_bits & 0xFF);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte goes out with zero high bits; call this once, after the end code.
        if (m_count > 0)
            m_out += char(m_bits & 0xFF);
        return m_out;
    }

private:
    QByteArray m_out;
    quint32 m_bits = 0;
    int m_count = 0;
};

// What lzwEncode does once all 4096 codes are taken: go on with the full table, or write a clear
// code and start over.
enum class WhenFull { KeepTable, Clear };

struct Lzw
{
    QByteArray bytes;
    // Set once the encoder ran out of codes at least once, so a test can check that its stream
    // really reached a full table.
    bool filledTable = false;
};

// A plain LZW encoder to make test streams of any length.
Lzw lzwEncode(const QByteArray &indices, int minCodeSize, WhenFull whenFull)
{
    // Clear is 2^minCodeSize, end is clear + 1, and new entries start at clear + 2, with codes one
    // bit wider than the minimum: for minimum 2 that is clear 4, end 5, first entry 6 and 3-bit
    // codes.
    const int clear = 1 << minCodeSize;
    // Maps a string's code and the next index to the code of the longer string; single indices are
    // their own codes and are never stored.
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    int codeSize = minCodeSize + 1;
    Lzw result;
    BitWriter out;
    out.write(clear, codeSize);
    int current = -1;
    for (char ch : indices) {
        const int k = uchar(ch);
        // The first index only starts the current string; nothing is written yet.
        if (current < 0) {
            current = k;
            continue;
        }
        const auto found = table.find({current, k});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // When the pair is not in the table, the current string's code is written, the pair
        // becomes a new entry, and a new string starts from k.
        out.write(current, codeSize);
        if (next < 4096) {
            table[{current, k}] = next++;
            // The reader widens one code later, when it has made the same entry.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            result.filledTable = true;
            if (whenFull == WhenFull::Clear) {
                // The clear code is written at the current width before the width drops back to
                // minCodeSize + 1.
                out.write(clear, codeSize);
                table.clear();
                next = clear + 2;
                codeSize = minCodeSize + 1;
            }
        }
        current = k;
    }
    // Flushes the string still pending when the input ends.
    out.write(current, codeSize);
    // The reader makes one more entry on the last code before it reads the end code.
    if (next < 4096 && next == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    // The end code is clear + 1, written at the width the reader expects after its last entry.
    out.write(clear + 1, codeSize);
    result.bytes = out.finish();
    return result;
}

// Splits data into GIF sub-blocks, each a length byte and at most blockSize bytes, ending with a
// zero-length block: 600 bytes at 255 give blocks of 255, 255 and 90, then 0. Empty data gives
// only the terminator.
QByteArray subBlocks(const QByteArray &data, int blockSize = 255)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += blockSize) {
        const QByteArray block = data.mid(i, blockSize);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    return out;
}

QByteArray colorTable(const QList<QRgb> &colors)
{
    QByteArray out;
    // Three bytes per colour, red, green and blue; nothing is added to reach a power of two.
    for (QRgb c : colors) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    return out;
}

// 0x80 | size bits for a table, which must hold a power of two of at least 2 colours.
int tableFlags(const QList<QRgb> &colors)
{
    // No table gives 0, the flag byte with the table bit clear.
    if (colors.isEmpty())
        return 0;
    int size = 0;
    // Finds the smallest n with 2^(n+1) at least the colour count: 4 colours give n = 1 (0x81),
    // 256 give 7 (0x87), 2 give 0.
    while ((2 << size) < colors.size())
        ++size;
    return 0x80 | size;
}

class GifBuilder
{
public:
    GifBuilder(int width, int height, const QList<QRgb> &global, const char *version = "GIF89a")
    {
        // The signature and version come first; the screen descriptor then holds width, height,
        // the global table flags, background index 0 and aspect 0, followed by the table.
        // badGifs_data patches width at 6, height at 8 and the flags at 10.
        m_out = version;
        put16(m_out, width);
        put16(m_out, height);
        m_out += char(tableFlags(global));
        m_out += char(0);
        m_out += char(0);
        m_out += colorTable(global);
    }

    // A graphic control block naming a transparent index, in use or not.
    GifBuilder &control(int index, bool transparent = true)
    {
        // Introducer 0x21, label 0xF9 and block size 4, then the flag byte, whose low bit turns
        // transparency on, a delay, the index and the block terminator.
        m_out += QByteArray("\x21\xF9\x04", 3);
        m_out += char(transparent ? 0x01 : 0x00);
        put16(m_out, 10);
        m_out += char(index);
        m_out += char(0);
        return *this;
    }

    GifBuilder &extension(int label, const QByteArray &payload, int blockSize = 255)
    {
        // Any extension with its payload in sub-blocks; a small blockSize splits the payload so
        // readers must follow several blocks.
        m_out += char(0x21);
        m_out += char(label);
        m_out += subBlocks(payload, blockSize);
        return *this;
    }

    // A frame whose LZW stream is given as it is.
    GifBuilder &frameLzw(QRect rect, int minCodeSize, const QByteArray &lzw, const QList<QRgb> &local = {},
                         bool interlaced = false, int blockSize = 255)
    {
        // Image separator 0x2C, then left, top, width and height as given (the rect may reach past
        // the screen), flags for a local table with 0x40 for interlacing, the table, the minimum
        // code size and the stream in sub-blocks.
        m_out += char(0x2C);
        put16(m_out, rect.left());
        put16(m_out, rect.top());
        put16(m_out, rect.width());
        put16(m_out, rect.height());
        m_out += char(tableFlags(local) | (interlaced ? 0x40 : 0));
        m_out += colorTable(local);
        m_out += char(minCodeSize);
        m_out += subBlocks(lzw, blockSize);
        return *this;
    }

    // A frame of colour indices, top row first; interlaced frames are reordered
    // into their four passes here.
    GifBuilder &frame(QRect rect, int minCodeSize, const QList<QByteArray> &rows, const QList<QRgb> &local = {},
                      bool interlaced = false, WhenFull whenFull = WhenFull::Clear, int blockSize = 255)
    {
        QByteArray indices;
        if (interlaced) {
            // The four interlace passes take rows 0, 8, 16...; 4, 12...; 2, 6, 10...; and 1, 3,
            // 5...: ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, and three rows as 0, 2, 1
            // with the second pass empty.
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < rows.size(); y += step[pass])
                    indices += rows[y];
        } else {
            for (const QByteArray &row : rows)
                indices += row;
        }
        const Lzw lzw = lzwEncode(indices, minCodeSize, whenFull);
        // Only the frame built last is remembered.
        m_filledTable = lzw.filledTable;
        return frameLzw(rect, minCodeSize, lzw.bytes, local, interlaced, blockSize);
    }

    GifBuilder &raw(const QByteArray &bytes)
    {
        m_out += bytes;
        return *this;
    }

    bool filledTable() const { return m_filledTable; }
    // Appends the trailer ';'; the builder itself stays as it was, so file() may be called again.
    QByteArray file() const { return m_out + ';'; }

private:
    QByteArray m_out;
    bool m_filledTable = false;
};

// Colour indices of the letters, by their place in the palette letters.
QList<QByteArray> indicesOf(const QList<QByteArray> &rows, const QByteArray &letters)
{
    QList<QByteArray> out;
    for (const QByteArray &row : rows) {
        QByteArray r;
        // Each letter becomes its place in the letters string, the palette index of that colour.
        for (char c : row)
            r += char(letters.indexOf(c));
        out << r;
    }
    return out;
}

// The picture a frame of indices shows through its palette, every pixel drawn.
QImage shown(const QList<QByteArray> &indices, const QList<QRgb> &palette)
{
    QImage image(int(indices.first().size()), int(indices.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, palette[uchar(indices[y][x])]);
    return image;
}

// Indices that look like noise, so LZW finds few repeats and its table fills fast.
QList<QByteArray> noise(int width, int height, int colors)
{
    quint32 state = 12345;
    QList<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            // A fixed seed and a linear congruential step give the same rows on every run; the
            // bits from 16 up choose the index.
            state = state * 1103515245u + 12345u;
            row += char((state >> 16) % colors);
        }
        rows << row;
    }
    return rows;
}

QList<QRgb> rampPalette(int count)
{
    QList<QRgb> palette;
    for (int i = 0; i < count; ++i)
        palette << qRgb(i, (i * 7) & 0xFF, 255 - i);
    return palette;
}

// krgb: the four-colour table most GIF rows use.
const QByteArray Four = "krgb";

// Three by two, "rrr" over "rrg" with palette krgb, encoded by hand: clear (4),
// 1, 6 (not made yet: 1 1), 6, then four-bit codes 2 and end (5).
const QByteArray HandLzw("\x8C\x2D\x05", 3);

} // namespace

class TestPictureFile : public QObject
{
    Q_OBJECT
private slots:
    void realIcons_data();
    void realIcons();
    void realGif();
    void icons_data();
    void icons();
    void gifs_data();
    void gifs();
    void badIcons_data();
    void badIcons();
    void badGifs_data();
    void badGifs();
    void truncated_data();
    void truncated();
    void damagedBytes_data();
    void damagedBytes();
};

void TestPictureFile::realIcons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<int>>("bitCounts");
    QTest::addColumn<QList<QPoint>>("hotspots");
    QTest::newRow("tabulino.ico") << QStringLiteral("tabulino.ico") << QList<QSize>{{16, 16}, {32, 32}, {32, 32}}
                                  << QList<int>{8, 4, 8} << QList<QPoint>{{0, 0}, {0, 0}, {0, 0}};
    QTest::newRow("hand.cur") << QStringLiteral("hand.cur") << QList<QSize>{{32, 32}} << QList<int>{4}
                              << QList<QPoint>{{12, 1}};
    QTest::newRow("penhand.ico") << QStringLiteral("penhand.ico") << QList<QSize>{{32, 32}, {16, 16}}
                                 << QList<int>{4, 4} << QList<QPoint>{{0, 0}, {0, 0}};
}

void TestPictureFile::realIcons()
{
    QFETCH(QString, file);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<int>, bitCounts);
    QFETCH(QList<QPoint>, hotspots);
    const QByteArray data = picture(file);
    const QList<tk::IconImage> ours = tk::readIconFile(data);
    // The file's extension picks Qt's cursor or icon plugin as the reference.
    const QList<QImage> theirs = qtImages(data, file.endsWith(QLatin1String(".cur")) ? "cur" : "ico");
    QCOMPARE(ours.size(), sizes.size());
    QCOMPARE(theirs.size(), sizes.size());
    for (int i = 0; i < ours.size(); ++i) {
        QCOMPARE(ours[i].image.size(), sizes[i]);
        QCOMPARE(ours[i].image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(ours[i].bitCount, bitCounts[i]);
        QCOMPARE(ours[i].hotspot, hotspots[i]);
        QVERIFY(!theirs[i].isNull());
        QCOMPARE(difference(ours[i].image, theirs[i]), QString());
        // A comparison that passes on blank pictures proves nothing.
        QSet<QRgb> colors;
        for (int y = 0; y < sizes[i].height(); ++y)
            for (int x = 0; x < sizes[i].width(); ++x)
                colors.insert(ours[i].image.pixel(x, y));
        // At least three colours rule out a blank picture, and the colour 0 shows the mask made
        // some pixel transparent.
        QVERIFY(colors.size() >= 3);
        QVERIFY(colors.contains(0));
    }
}

void TestPictureFile::realGif()
{
    const QByteArray data = picture(QStringLiteral("logo.gif"));
    const QImage ours = tk::readGifFile(data);
    const QList<QImage> theirs = qtImages(data, "gif");
    QCOMPARE(ours.size(), QSize(150, 70));
    QCOMPARE(ours.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!theirs.first().isNull());
    QCOMPARE(difference(ours, theirs.first()), QString());
    // The logo has both: transparent background and drawn pixels.
    int clear = 0;
    int opaque = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const int a = qAlpha(ours.pixel(x, y));
            clear += a == 0;
            opaque += a == 255;
        }
    }
    // GIF transparency is a single index, so every pixel must be either fully clear or fully
    // opaque.
    QCOMPARE(clear + opaque, 150 * 70);
    QVERIFY(clear > 0);
    QVERIFY(opaque > 0);
}

void TestPictureFile::icons_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QImage>>("images");
    QTest::addColumn<QList<int>>("bitCounts");
    QTest::addColumn<QList<QPoint>>("hotspots");
    // Whether Qt's reader agrees; where it does not, the report of the test says why.
    QTest::addColumn<bool>("sameAsQt");

    const QList<QByteArray> oneBit = patternArt(33, 4, "kw", true);
    QTest::newRow("1 bit, row of 33 padded to 64")
        << iconFile(1, {bitmapOf(oneBit, 1, "kw")}) << QList<QImage>{art(oneBit)} << QList<int>{1} << QList<QPoint>{{}}
        << true;

    const QByteArray sixteen = "kRGYBMCsdrgybmcw";
    const QList<QByteArray> fourBit = patternArt(5, 3, sixteen, true);
    QTest::newRow("4 bit, odd width") << iconFile(1, {bitmapOf(fourBit, 4, sixteen)}) << QList<QImage>{art(fourBit)}
                                      << QList<int>{4} << QList<QPoint>{{}} << true;

    const QList<QByteArray> shortPalette{"rgb", "..y", "wgr"};
    QTest::newRow("8 bit, five colours used")
        << iconFile(1, {bitmapOf(shortPalette, 8, "rgbyw")}) << QList<QImage>{art(shortPalette)} << QList<int>{8}
        << QList<QPoint>{{}} << true;

    // 256 wide: the directory writes the size as 0.
    Bitmap big = bitmapOf(patternArt(256, 256, sixteen, true), 8, sixteen);
    // Filling the palette to 256 entries makes colorsUsed 0, so the reader must take a full
    // 2^8-entry table from the bit count alone.
    for (int i = 16; i < 256; ++i)
        big.palette << qRgb(i, 255 - i, i / 2);
    QTest::newRow("8 bit, 256x256, full palette")
        << iconFile(1, {big}) << QList<QImage>{art(patternArt(256, 256, sixteen, true))} << QList<int>{8}
        << QList<QPoint>{{}} << true;

    // Qt leaves the mask of 24 and 32 bit images unused, and takes a 32 bit image
    // without any alpha as fully transparent; Windows uses the mask in both cases.
    const QList<QByteArray> deep{"rgb", "ykc", "mcw"};
    QTest::newRow("24 bit, row of 9 bytes padded to 12")
        << iconFile(1, {bitmapOf(deep, 24)}) << QList<QImage>{art(deep)} << QList<int>{24} << QList<QPoint>{{}} << true;
    const QList<QByteArray> holes{"rgb", "y.k", "m.w"};
    QTest::newRow("24 bit with mask") << iconFile(1, {bitmapOf(holes, 24)}) << QList<QImage>{art(holes)}
                                      << QList<int>{24} << QList<QPoint>{{}} << false;
    QTest::newRow("32 bit without alpha: the mask decides")
        << iconFile(1, {bitmapOf(holes, 32)}) << QList<QImage>{art(holes)} << QList<int>{32} << QList<QPoint>{{}}
        << false;

    // With alpha the mask is ignored: the hidden opaque pixel shows.
    Bitmap alpha;
    alpha.width = 2;
    alpha.height = 2;
    alpha.bits = 32;
    // Three pixels have some alpha, so the image counts as having alpha and the mask is ignored;
    // the pixel with alpha 0 must come out all zero despite its colour bits.
    alpha.pixels = {0xFFFF0000, 0x80FFFFFF, 0x00123456, 0x40204080};
    alpha.hidden = {true, false, false, true};
    QImage alphaShown(2, 2, QImage::Format_ARGB32_Premultiplied);
    alphaShown.setPixel(0, 0, 0xFFFF0000);
    alphaShown.setPixel(1, 0, qPremultiply(0x80FFFFFF));
    alphaShown.setPixel(0, 1, 0);
    alphaShown.setPixel(1, 1, qPremultiply(0x40204080));
    QTest::newRow("32 bit with alpha") << iconFile(1, {alpha}) << QList<QImage>{alphaShown} << QList<int>{32}
                                       << QList<QPoint>{{}} << true;

    Bitmap cursor = bitmapOf(fourBit, 4, sixteen);
    // A cursor file (type 2) carries the hotspot in its directory entry, and it must come out
    // unchanged.
    cursor.hotspot = {3, 2};
    QTest::newRow("cursor hotspot") << iconFile(2, {cursor}) << QList<QImage>{art(fourBit)} << QList<int>{4}
                                    << QList<QPoint>{{3, 2}} << true;

    const QList<QByteArray> smallArt{"rg", "b."};
    // Images come out in directory order, each with its own size and bit count.
    QTest::newRow("several images in directory order")
        << iconFile(1, {bitmapOf(deep, 24), bitmapOf(oneBit, 1, "kw"), bitmapOf(smallArt, 4, "rgb")})
        << QList<QImage>{art(deep), art(oneBit), art(smallArt)} << QList<int>{24, 1, 4} << QList<QPoint>{{}, {}, {}}
        << true;

    Bitmap png;
    png.width = 16;
    png.height = 16;
    png.bits = 32;
    // The eight-byte PNG signature followed by filler; the reader must skip such an entry and keep
    // the images around it.
    png.png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, 'x');
    // Qt reads the PNG entry too.
    QTest::newRow("PNG entry left out") << iconFile(1, {bitmapOf(deep, 24), png, bitmapOf(smallArt, 4, "rgb")})
                                        << QList<QImage>{art(deep), art(smallArt)} << QList<int>{24, 4}
                                        << QList<QPoint>{{}, {}} << false;

    // A valid header with no entries gives an empty list.
    QTest::newRow("no images") << iconFile(1, {}) << QList<QImage>{} << QList<int>{} << QList<QPoint>{} << true;

    // Windows would invert the screen under a hidden white pixel; we cannot, so it
    // is simply not drawn.
    const QList<QByteArray> hiddenWhite{"r.", ".g"};
    // Index 2, white, lies under the hidden pixels; they must still come out transparent.
    QTest::newRow("hidden pixel over non-black")
        << iconFile(1, {bitmapOf(hiddenWhite, 4, "rgw", 2)}) << QList<QImage>{art(hiddenWhite)} << QList<int>{4}
        << QList<QPoint>{{}} << true;
    QTest::newRow("hidden pixel over non-black, 24 bit")
        << iconFile(1, {bitmapOf(hiddenWhite, 24, {}, 0xFFFFFF)}) << QList<QImage>{art(hiddenWhite)} << QList<int>{24}
        << QList<QPoint>{{}} << false;

    // Index 3 with only two colours in the palette: nothing says what it is; Qt
    // makes it transparent, we make it black.
    Bitmap pastPalette = bitmapOf({"rg"}, 4, "rg");
    // Pixel 1 gets index 3 while the palette, and the colour count in the header, hold only 2
    // entries.
    pastPalette.pixels[1] = 3;
    QTest::newRow("index past a short palette is black")
        << iconFile(1, {pastPalette}) << QList<QImage>{art({"rk"})} << QList<int>{4} << QList<QPoint>{{}} << false;
}

void TestPictureFile::icons()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QImage>, images);
    QFETCH(QList<int>, bitCounts);
    QFETCH(QList<QPoint>, hotspots);
    QFETCH(bool, sameAsQt);
    const QList<tk::IconImage> ours = tk::readIconFile(file);
    QCOMPARE(ours.size(), images.size());
    for (int i = 0; i < ours.size(); ++i) {
        QCOMPARE(ours[i].image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(ours[i].image.size(), images[i].size());
        // Exact premultiplied values: partly transparent pixels must not be rounded twice.
        QCOMPARE(exactDifference(ours[i].image, images[i]), QString());
        QCOMPARE(ours[i].bitCount, bitCounts[i]);
        QCOMPARE(ours[i].hotspot, hotspots[i]);
    }
    if (sameAsQt) {
        const QList<QImage> theirs = qtImages(file, "ico");
        QCOMPARE(theirs.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QCOMPARE(difference(ours[i].image, theirs[i]), QString());
    }
}

void TestPictureFile::gifs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("sameAsQt");

    const QList<QRgb> four = paletteOf(Four);
    // Index 1 is red in krgb, so the hand stream draws five red pixels and one green one.
    QTest::newRow("hand-encoded stream") << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw).file()
                                         << art({"rrr", "rrg"}) << true;
    QTest::newRow("GIF87a") << GifBuilder(3, 2, four, "GIF87a").frameLzw({0, 0, 3, 2}, 2, HandLzw).file()
                            << art({"rrr", "rrg"}) << true;
    // Making index 1 transparent turns every red pixel clear and leaves the green one.
    QTest::newRow("transparent index") << GifBuilder(3, 2, four).control(1).frameLzw({0, 0, 3, 2}, 2, HandLzw).file()
                                       << art({"...", "..g"}) << true;
    QTest::newRow("control without transparency")
        << GifBuilder(3, 2, four).control(1, false).frameLzw({0, 0, 3, 2}, 2, HandLzw).file() << art({"rrr", "rrg"})
        << true;
    // The last control before the image is the one that counts.
    QTest::newRow("later control wins")
        << GifBuilder(3, 2, four).control(1).control(2).frameLzw({0, 0, 3, 2}, 2, HandLzw).file() << art({"rrr", "rr."})
        << true;
    QTest::newRow("one-byte sub-blocks")
        << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw, {}, false, 1).file() << art({"rrr", "rrg"})
        << true;
    QTest::newRow("extensions stepped over") << GifBuilder(3, 2, four)
                                                    .extension(0xFE, "a comment long enough for two blocks", 20)
                                                    .extension(0xFF, QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15), 11)
                                                    .extension(0x01, QByteArray(12, '\x01') + "text")
                                                    .extension(0xFE, {})
                                                    .control(2)
                                                    .frameLzw({0, 0, 3, 2}, 2, HandLzw)
                                                    .file()
                                             << art({"rrr", "rr."}) << true;
    // The second frame sets its top-left pixel to blue; it must not show.
    QTest::newRow("only the first frame")
        << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw).frame({0, 0, 1, 1}, 2, {"\3"}).file()
        << art({"rrr", "rrg"}) << true;
    // Without the trailer the first frame is still complete and must decode the same.
    QTest::newRow("trailer missing") << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw).file().chopped(1)
                                     << art({"rrr", "rrg"}) << true;

    const QByteArray eight = "krgbwycm";
    const QList<QRgb> eightColors = paletteOf(eight);
    const QList<QByteArray> tall{"rrrk", "gggk", "bbbk", "wwwk", "yyyk", "ccck", "mmmk", "kkkr", "rgbw", "wbgr"};
    // Ten rows exercise all four interlace passes; frame() writes them in pass order.
    QTest::newRow("interlaced, ten rows")
        << GifBuilder(4, 10, eightColors).frame({0, 0, 4, 10}, 3, indicesOf(tall, eight), {}, true).file() << art(tall)
        << true;
    // Every height up to nine, where passes start to be empty. Qt misplaces the rows
    // of frames 3 and 4 rows high, where the second pass is empty but the third is not.
    for (int height = 1; height <= 9; ++height) {
        // Each row has two pixels of different colours, so a row put in the wrong place changes
        // the picture.
        QList<QByteArray> rows;
        for (int y = 0; y < height; ++y)
            rows << QByteArray(1, eight[y % 8]) + eight[(y + 3) % 8];
        QTest::addRow("interlaced, %d rows", height)
            << GifBuilder(2, height, eightColors).frame({0, 0, 2, height}, 3, indicesOf(rows, eight), {}, true).file()
            << art(rows) << (height != 3 && height != 4);
    }

    // Qt leaves the screen outside the first frame as the memory it got: its
    // colour changes from run to run.
    const QByteArray other = "wycm";
    // The screen outside the frame must come out transparent, as the '.' border of the expected
    // picture shows.
    QTest::newRow("local table and frame offset")
        << GifBuilder(5, 4, four).frame({2, 1, 2, 2}, 2, indicesOf({"wy", "cm"}, other), paletteOf(other)).file()
        << art({".....", "..wy.", "..cm.", "....."}) << false;
    QTest::newRow("local table, no global one")
        << GifBuilder(2, 1, {}).frame({0, 0, 2, 1}, 2, indicesOf({"cm"}, other), paletteOf(other)).file() << art({"cm"})
        << true;
    QTest::newRow("transparent index in local table")
        << GifBuilder(3, 1, four).control(0).frame({0, 0, 3, 1}, 2, indicesOf({"wyc"}, other), paletteOf(other)).file()
        << art({".yc"}) << true;
    // A 3x3 frame on a 2x2 screen: only the part inside the screen is drawn.
    QTest::newRow("frame cut at screen edge")
        << GifBuilder(2, 2, four).frame({0, 0, 3, 3}, 2, indicesOf({"rgb", "bkr", "ggg"}, Four)).file()
        << art({"rg", "bk"}) << true;
    // As above, Qt's screen outside the frame is whatever was in memory.
    QTest::newRow("frame cut, with offset")
        << GifBuilder(3, 3, four).frame({2, 1, 2, 3}, 2, indicesOf({"rg", "bk", "gg"}, Four)).file()
        << art({"...", "..r", "..b"}) << false;
    // Nothing says what such an index is; Qt makes it white, we make it black.
    QTest::newRow("index past the table is black")
        << GifBuilder(3, 1, four).frame({0, 0, 3, 1}, 3, QList<QByteArray>{QByteArray("\1\6\2", 3)}).file()
        << art({"rkg"}) << false;

    // One colour over and over: almost every code is the one not made yet.
    const QList<QByteArray> flat = QList<QByteArray>(40, QByteArray(40, 3));
    // 1600 pixels of index 3, which makes almost every code refer to the entry being made.
    QTest::newRow("long runs") << GifBuilder(40, 40, four).frame({0, 0, 40, 40}, 2, flat).file() << shown(flat, four)
                               << true;

    const QList<QRgb> ramp = rampPalette(256);
    QList<QByteArray> every;
    for (int y = 0; y < 16; ++y) {
        QByteArray row;
        for (int x = 0; x < 16; ++x)
            row += char(y * 16 + x);
        every << row;
    }
    // An 8-bit minimum code size, with every index used once.
    QTest::newRow("all 256 colours") << GifBuilder(16, 16, ramp).frame({0, 0, 16, 16}, 8, every).file()
                                     << shown(every, ramp) << true;

    // Noise fills the 4096-entry table well before the end of the frame. A stream
    // may go on with the full table (codes stay 12 bits) or clear it and start over.
    const QList<QByteArray> noise256 = noise(100, 100, 256);
    GifBuilder keep(100, 100, ramp);
    keep.frame({0, 0, 100, 100}, 8, noise256, {}, false, WhenFull::KeepTable);
    // Checked here because a stream that never filled its table would not test this case.
    QVERIFY(keep.filledTable());
    QTest::newRow("full table kept") << keep.file() << shown(noise256, ramp) << true;
    GifBuilder cleared(100, 100, ramp);
    cleared.frame({0, 0, 100, 100}, 8, noise256, {}, false, WhenFull::Clear);
    QVERIFY(cleared.filledTable());
    QTest::newRow("full table cleared") << cleared.file() << shown(noise256, ramp) << true;
    const QList<QByteArray> noise4 = noise(200, 200, 4);
    GifBuilder keepSmall(200, 200, four);
    // Interlaced as well, with 2-bit indices, over 40000 pixels.
    keepSmall.frame({0, 0, 200, 200}, 2, noise4, {}, true, WhenFull::KeepTable);
    QVERIFY(keepSmall.filledTable());
    QTest::newRow("full table kept, interlaced, 2-bit codes") << keepSmall.file() << shown(noise4, four) << true;
}

void TestPictureFile::gifs()
{
    QFETCH(QByteArray, file);
    QFETCH(QImage, image);
    QFETCH(bool, sameAsQt);
    const QImage ours = tk::readGifFile(file);
    QCOMPARE(ours.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(exactDifference(ours, image), QString());
    if (sameAsQt)
        QCOMPARE(difference(ours, qtImages(file, "gif").first()), QString());
}

void TestPictureFile::badIcons_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArray sixteen = "kRGYBMCsdrgybmcw";
    const QByteArray good = iconFile(1, {bitmapOf(patternArt(5, 3, sixteen, true), 4, sixteen)});
    // The unpatched file must decode, so each row fails only because of its patch.
    QVERIFY(tk::readIconFile(good).size() == 1);
    // The directory entry is at 6, the bitmap header at 22.
    constexpr int Entry = 6;
    constexpr int Dib = 22;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("five bytes") << good.left(5);
    QTest::newRow("a GIF") << QByteArray("GIF89a\1\0\1\0\0\0\0", 13);
    QTest::newRow("reserved not zero") << patched16(good, 0, 1);
    QTest::newRow("type 0") << patched16(good, 2, 0);
    QTest::newRow("type 3") << patched16(good, 2, 3);
    // 2000 entries would need a directory of 32006 bytes.
    QTest::newRow("more entries than data") << patched16(good, 4, 2000);
    QTest::newRow("offset past the end") << patched32(good, Entry + 12, good.size() + 1);
    QTest::newRow("offset 4 GiB") << patched32(good, Entry + 12, 0xFFFFFFFF);
    // From offset 22, a length equal to the whole file runs past its end.
    QTest::newRow("length past the end") << patched32(good, Entry + 8, good.size());
    QTest::newRow("length 4 GiB") << patched32(good, Entry + 8, 0xFFFFFFFF);
    // Offset 4 points back into the header and directory.
    QTest::newRow("offset inside the directory") << patched32(good, Entry + 12, 4);
    // One byte short of the 40-byte header.
    QTest::newRow("length shorter than the header") << patched32(good, Entry + 8, 39);
    // One byte short of the full resource, so the mask's last byte is missing.
    QTest::newRow("length short of the mask") << patched32(good, Entry + 8, good.size() - Dib - 1);
    // 12 is the size of the older core header, which must be refused.
    QTest::newRow("header size 12") << patched32(good, Dib, 12);
    QTest::newRow("header size past the resource") << patched32(good, Dib, 0x10000);
    QTest::newRow("width 0") << patched32(good, Dib + 4, 0);
    QTest::newRow("width negative") << patched32(good, Dib + 4, -5);
    QTest::newRow("width 257") << patched32(good, Dib + 4, 257);
    QTest::newRow("width 2^31-1") << patched32(good, Dib + 4, 0x7FFFFFFF);
    QTest::newRow("height 0") << patched32(good, Dib + 8, 0);
    // The header height must be twice the image's height, so an odd one is refused; 514 declares
    // 257 rows.
    QTest::newRow("height odd") << patched32(good, Dib + 8, 5);
    QTest::newRow("height 2x257") << patched32(good, Dib + 8, 514);
    // A negative height, meaning rows stored top-down, is refused.
    QTest::newRow("height top-down") << patched32(good, Dib + 8, -6);
    QTest::newRow("2 bits") << patched16(good, Dib + 14, 2);
    QTest::newRow("16 bits") << patched16(good, Dib + 14, 16);
    QTest::newRow("0 bits") << patched16(good, Dib + 14, 0);
    // Declaring 8 bits where the data is laid out for 4 leaves too few bytes for the rows.
    QTest::newRow("8 bits, data too short") << patched16(good, Dib + 14, 8);
    // Four wide: 12 bytes a row at 24 bits, 16 at 32.
    QTest::newRow("32 bits, data too short") << patched16(iconFile(1, {bitmapOf({"rgbw", "wkwk"}, 24)}), Dib + 14, 32);
    // Compression 2 is run-length encoding and 3 is bit fields; only 0 is accepted.
    QTest::newRow("RLE compressed") << patched32(good, Dib + 16, 2);
    QTest::newRow("bit fields") << patched32(good, Dib + 16, 3);
    // 17 colours is more than 2^4 entries can index.
    QTest::newRow("17 colours for 4 bits") << patched32(good, Dib + 32, 17);
    QTest::newRow("4 billion colours") << patched32(good, Dib + 32, 0xFFFFFFFF);
    const QByteArray deep = iconFile(1, {bitmapOf({"rgb", "wkw"}, 24)});
    // A colour table on a 24-bit image, either too large to accept or running past the data.
    QTest::newRow("24 bits, 300 colour table") << patched32(deep, Dib + 32, 300);
    QTest::newRow("24 bits, table past the end") << patched32(deep, Dib + 32, 200);

    // One bad image spoils the file: a partial list would hide the damage.
    const QByteArray two = iconFile(1, {bitmapOf({"rg"}, 24), bitmapOf({"kw"}, 1, "kw")});
    // Entry + 16 + 12 is the data offset in the second directory entry.
    QTest::newRow("second image past the end") << patched32(two, Entry + 16 + 12, two.size());
    // The second image's header is found through its directory offset, so the patch hits its bit
    // count.
    const int secondDib = qFromLittleEndian<quint32>(two.constData() + Entry + 16 + 12);
    QTest::newRow("second image 16 bits") << patched16(two, secondDib + 14, 16);

    // Sizes over 256 with every byte they need present.
    QTest::newRow("257 wide") << iconFile(1, {bitmapOf({QByteArray(257, 'k')}, 1, "kw")});
    // Both the 257-wide and the 257-high file hold every byte they need, so only the size makes
    // them bad.
    QTest::newRow("257 high") << iconFile(1, {bitmapOf(QList<QByteArray>(257, "w"), 1, "kw")});
}

void TestPictureFile::badIcons()
{
    QFETCH(QByteArray, file);
    // Any failure gives an empty list, never a partial one.
    QCOMPARE(tk::readIconFile(file).size(), 0);
}

void TestPictureFile::badGifs_data()
{
    QTest::addColumn<QByteArray>("file");

    const QList<QRgb> four = paletteOf(Four);
    const QByteArray good = GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw).file();
    // The unpatched file must decode, so each row fails only because of its patch.
    QVERIFY(!tk::readGifFile(good).isNull());
    // Screen at 6, global table at 13, image descriptor at 25, code size at 35, data at 36.
    constexpr int Frame = 25;
    constexpr int CodeSize = 35;

    QTest::newRow("empty") << QByteArray();
    // Only the GIF87a and GIF89a versions are accepted.
    QTest::newRow("GIF88a") << patched8(good, 4, '8');
    QTest::newRow("an icon") << iconFile(1, {bitmapOf({"rg"}, 24)});
    QTest::newRow("header only") << good.left(6);
    QTest::newRow("width 0") << patched16(good, 6, 0);
    QTest::newRow("height 0") << patched16(good, 8, 0);
    // A screen this large is refused.
    QTest::newRow("65535 x 65535") << patched16(patched16(good, 6, 0xFFFF), 8, 0xFFFF);
    QTest::newRow("global table cut") << good.left(20);
    // Flags 0x87 declare 256 colours, 768 bytes, far more than the file holds.
    QTest::newRow("global table bigger than the file") << patched8(good, 10, 0x87);
    // With no global and no local table, no index has a colour.
    QTest::newRow("no colour table at all") << GifBuilder(3, 2, {}).frameLzw({0, 0, 3, 2}, 2, HandLzw).file();
    QTest::newRow("trailer, no image") << GifBuilder(3, 2, four).file();
    // 0x2D is neither an image separator, an extension introducer nor the trailer.
    QTest::newRow("unknown block") << GifBuilder(3, 2, four).raw("\x2D").frameLzw({0, 0, 3, 2}, 2, HandLzw).file();
    // A comment sub-block announces five bytes, but only three follow, the trailer included, so
    // the file ends inside it.
    QTest::newRow("extension never ends") << GifBuilder(3, 2, four)
                                                 .raw(QByteArray("\x21\xFE\x05"
                                                                 "ab",
                                                                 5))
                                                 .file();
    // An extension introducer as the very last byte, with no label after it.
    QTest::newRow("extension label missing") << GifBuilder(3, 2, four).file().chopped(1) + '\x21';
    // A graphic control block must hold 4 bytes; 3 is refused.
    QTest::newRow("control block of 3") << GifBuilder(3, 2, four)
                                               .raw(QByteArray("\x21\xF9\x03\x01\x00\x00\x00", 7))
                                               .frameLzw({0, 0, 3, 2}, 2, HandLzw)
                                               .file();
    QTest::newRow("descriptor cut") << good.left(Frame + 5);
    QTest::newRow("frame width 0") << patched16(good, Frame + 5, 0);
    QTest::newRow("frame height 0") << patched16(good, Frame + 7, 0);
    QTest::newRow("frame 65535 x 65535") << patched16(patched16(good, Frame + 5, 0xFFFF), Frame + 7, 0xFFFF);
    // A height of 3 asks for nine pixels, while the stream holds six.
    QTest::newRow("frame taller than its data") << patched16(good, Frame + 7, 3);
    // Sets the local table flag with 256 colours on the frame's flag byte.
    QTest::newRow("local table past the end") << patched8(good, Frame + 9, 0x87);
    // Frames with minimum code sizes 2, 3 and 8 decode in gifs_data; 1, 9 and 12 must not.
    QTest::newRow("code size 1") << patched8(good, CodeSize, 1);
    QTest::newRow("code size 9") << patched8(good, CodeSize, 9);
    QTest::newRow("code size 12") << patched8(good, CodeSize, 12);
    QTest::newRow("code size missing") << good.left(CodeSize);
    // Streams that are fine but for their code size.
    QTest::newRow("code size 1, stream complete")
        << GifBuilder(3, 1, four).frame({0, 0, 3, 1}, 1, QList<QByteArray>{QByteArray("\1\0\1", 3)}).file();
    QTest::newRow("code size 9, stream complete")
        << GifBuilder(3, 1, four).frame({0, 0, 3, 1}, 9, QList<QByteArray>{QByteArray("\1\0\1", 3)}).file();
    // Only the zero-length terminator follows the code size.
    QTest::newRow("no image data") << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, QByteArray()).file();
    // The first sub-block claims 200 bytes, far past the end of the file.
    QTest::newRow("sub-block past the end") << patched8(good, CodeSize + 1, 200);
    // After clear: 7 is neither made nor the next to be made (6).
    QTest::newRow("code beyond the table")
        << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, QByteArray("\x3C\x00", 2)).file();
    // After clear: 6 is the next code, but there is no previous string to make it from.
    QTest::newRow("next code with nothing before")
        << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, QByteArray("\x34\x00", 2)).file();
    // Clear, 1, end: one pixel for a frame of six.
    QTest::newRow("end code too early")
        << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, QByteArray("\x4C\x01", 2)).file();
    // Only the first byte of the stream is left.
    QTest::newRow("stream runs out") << GifBuilder(3, 2, four).frameLzw({0, 0, 3, 2}, 2, HandLzw.left(1)).file();
}

void TestPictureFile::badGifs()
{
    QFETCH(QByteArray, file);
    // Every failure gives a null image, never a partial picture.
    QVERIFY(tk::readGifFile(file).isNull());
}

void TestPictureFile::truncated_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("tabulino.ico") << QStringLiteral("tabulino.ico");
    QTest::newRow("hand.cur") << QStringLiteral("hand.cur");
    QTest::newRow("penhand.ico") << QStringLiteral("penhand.ico");
    QTest::newRow("logo.gif") << QStringLiteral("logo.gif");
}

// Every cut of a real file is refused; only the GIF may lose its final trailer byte,
// which nothing after the first frame needs.
void TestPictureFile::truncated()
{
    // Every cut from 0 up to one byte short of the whole file is tried.
    QFETCH(QString, file);
    const QByteArray data = picture(file);
    const bool gif = file.endsWith(QLatin1String(".gif"));
    for (qsizetype cut = 0; cut < data.size(); ++cut) {
        // The cut lives in a buffer of exactly its size, so any read past the cut touches memory
        // the sanitizer guards.
        const ExactBytes part(data.constData(), cut);
        if (gif) {
            const QImage image = tk::readGifFile(part.view());
            // One byte short drops only the trailer, so this cut must give the same picture as the
            // whole file.
            if (cut == data.size() - 1)
                QCOMPARE(difference(image, tk::readGifFile(data)), QString());
            else if (!image.isNull())
                QFAIL(qPrintable(QStringLiteral("decoded with %1 of %2 bytes").arg(cut).arg(data.size())));
        } else if (!tk::readIconFile(part.view()).isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("decoded with %1 of %2 bytes").arg(cut).arg(data.size())));
        }
    }
}

void TestPictureFile::damagedBytes_data()
{
    // The same real files as truncated().
    truncated_data();
}

// Every byte of a real file set to a few values: whatever comes out must be a sane
// picture. Run under the address sanitizer this is what catches stray reads.
void TestPictureFile::damagedBytes()
{
    QFETCH(QString, file);
    const QByteArray data = picture(file);
    const bool gif = file.endsWith(QLatin1String(".gif"));
    // Counts the damaged files that still decoded, checked at the end against the file's byte
    // count, that is against more than a quarter of the four variants per byte.
    int decoded = 0;
    for (qsizetype at = 0; at < data.size(); ++at) {
        // Four values per byte: 0, 0xFF, 0x80, and the original with its low bit flipped.
        for (const int value : {0x00, 0xFF, 0x80, uchar(data[at]) ^ 0x01}) {
            // A fresh copy each time, so exactly one byte differs from the real file.
            QByteArray damaged = data;
            damaged[at] = char(value);
            const ExactBytes bytes(damaged.constData(), damaged.size());
            if (gif) {
                const QImage image = tk::readGifFile(bytes.view());
                if (image.isNull())
                    continue;
                ++decoded;
                QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
                // The expected size is read from the damaged bytes at 6 and 8, so damage to the
                // screen size is allowed as long as the picture matches it.
                QCOMPARE(image.size(),
                         QSize(qFromLittleEndian<quint16>(damaged.constData() + 6),
                               qFromLittleEndian<quint16>(damaged.constData() + 8)));
                QVERIFY(validPremultiplied(image));
            } else {
                const QList<tk::IconImage> images = tk::readIconFile(bytes.view());
                decoded += !images.isEmpty();
                for (const tk::IconImage &icon : images) {
                    QCOMPARE(icon.image.format(), QImage::Format_ARGB32_Premultiplied);
                    // Whatever decodes must stay within 1 to 256 pixels each way.
                    QVERIFY(icon.image.width() >= 1 && icon.image.width() <= 256);
                    QVERIFY(icon.image.height() >= 1 && icon.image.height() <= 256);
                    QVERIFY(validPremultiplied(icon.image));
                }
            }
        }
    }
    // Most damage to pixel bytes still decodes; this guards against refusing everything.
    QVERIFY(decoded > data.size());
}

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
