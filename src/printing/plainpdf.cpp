/*
 * Writes a PDF to a device as it goes, in one embedded TrueType font. The constructor writes the
 * header, and row() adds text operators to the current page's content while noting which character
 * each glyph shows. endPage() writes that content as a compressed stream followed by its page
 * object, and finish() writes the font objects, the page tree, the catalog, the info, the
 * cross-reference table and the trailer. All output goes through write(), which counts the byte
 * offsets that beginObject() records for the cross-reference table, and which stops for good after
 * a short device write. Ids 1 to 8 are fixed in advance, so pages can refer to the font and the
 * page tree before those objects are written.
 */
#include "printing/plainpdf.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace printing {

namespace {

// Object numbers fixed in advance; pages take the numbers after them, two each.
enum : int { Catalog = 1, PageTree, Info, Type0Font, CidFont, Descriptor, FontFile, ToUnicode, FirstFree };

// The font tables a PDF reader needs to draw TrueType glyphs, and the name.
constexpr std::array<const char *, 10> FontTables{"cvt ", "fpgm", "glyf", "head", "hhea",
                                                  "hmtx", "loca", "maxp", "name", "prep"};

// A number as PDF writes it: at most three decimals, no trailing zeros.
QByteArray number(qreal value)
{
    char buffer[32];
    // Rounds to thousandths: 12.3456 becomes 12.346, and 2.5 prints as "2.500", which the trimming
    // below turns into "2.5".
    const double rounded = std::round(value * 1000) / 1000;
    // A tiny negative value rounds to -0.0, which would print as "-0"; mapping it to 0.0 gives
    // "0".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 3);
    // Fixed notation with three decimals overflows the 32-byte buffer only for huge values, and
    // those print as "0".
    if (error != std::errc())
        return QByteArrayLiteral("0");
    while (end > buffer && end[-1] == '0')
        --end;
    if (end > buffer && end[-1] == '.')
        --end;
    return QByteArray(buffer, end - buffer);
}

QByteArray deflated(const QByteArray &data)
{
    // compressBound gives the worst-case output size, so one call always has room; the buffer is
    // cut to the real size afterwards.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_BEST_SPEED)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

quint16 u16(const QByteArray &table, qsizetype at)
{
    // Reads big-endian, and reads 0 when the two bytes lie past the table's end, so a truncated
    // table gives zeros instead of reading out of bounds.
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray &table, qsizetype at)
{
    return qint16(u16(table, at));
}

// The font's PostScript name (name 6) from its name table; letters, digits and
// "-" only, as a PDF name holds it plainly.
QByteArray postscriptName(const QByteArray &names)
{
    // Name table header: the record count is at byte 2 and the string storage offset is at byte 4;
    // the 12-byte records start at byte 6.
    const quint16 count = u16(names, 2), strings = u16(names, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + i * 12;
        const quint16 platform = u16(names, record), id = u16(names, record + 6);
        const quint16 length = u16(names, record + 8), offset = u16(names, record + 10);
        // Skips records that are not name id 6, and records whose string would run past the table.
        if (id != 6 || strings + offset + length > names.size())
            continue;
        // Platforms 0 and 3 store their strings as 16-bit big-endian units; the others use one
        // byte per character.
        const bool wide = platform == 0 || platform == 3;
        QByteArray name;
        for (qsizetype at = strings + offset; at < strings + offset + length; at += wide ? 2 : 1) {
            const char c = wide ? char(u16(names, at)) : names[at];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
                name += c;
        }
        if (!name.isEmpty())
            return name;
    }
    // Used when no record gives at least one allowed character.
    return QByteArrayLiteral("Font");
}

QByteArray hex16(quint32 value)
{
    // Four uppercase hex digits of the low 16 bits, so 300 becomes "012C".
    static const char digits[] = "0123456789ABCDEF";
    const char out[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                         digits[value & 15]};
    return QByteArray(out, 4);
}

QByteArray utf16Text(const QString &text)
{
    // A hex PDF text string led by the byte order mark: "Ab" becomes <FEFF00410062>.
    QByteArray out("<FEFF");
    for (QChar c : text)
        out += hex16(c.unicode());
    return out + '>';
}

} // namespace

bool PlainPdf::canEmbed(const QRawFont &font)
{
    if (!font.isValid())
        return false;
    // fontFile() and finish() need these tables; the other tables in FontTables are optional and
    // skipped when empty.
    for (const char *tag : {"glyf", "loca", "head", "hhea", "hmtx", "maxp"})
        if (font.fontTable(tag).isEmpty())
            return false;
    return true;
}

PlainPdf::PlainPdf(QIODevice &out, const QRawFont &font, const QSizeF &pageSize, const QString &title)
    : m_out(out), m_font(font), m_pageSize(pageSize), m_title(title), m_points(font.pixelSize())
{
    // Slots 0 to 8 are reserved, so the first page's content stream takes id 9 (FirstFree).
    m_offsets.resize(FirstFree, 0);
    // The binary comment tells transfer programs the file is not plain text.
    write(QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
}

void PlainPdf::write(const QByteArray &bytes)
{
    // After a failure nothing more is written, and finish() and newPage() report false.
    if (m_failed)
        return;
    if (m_out.write(bytes) != bytes.size()) {
        m_failed = true;
        return;
    }
    m_offset += bytes.size();
}

void PlainPdf::beginObject(int id)
{
    // Page ids are the vector's current size, so each new page grows it by one slot.
    if (size_t(id) >= m_offsets.size())
        m_offsets.resize(size_t(id) + 1, 0);
    m_offsets[size_t(id)] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PlainPdf::writeStream(int id, const QByteArray &data, const QByteArray &extra)
{
    const QByteArray packed = deflated(data);
    // A compression failure fails the whole output, but an empty stream is still written so the
    // file keeps its structure.
    if (packed.isEmpty() && !data.isEmpty())
        m_failed = true;
    beginObject(id);
    // Length is the compressed size; `extra` adds keys such as Length1.
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
    write(packed);
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

void PlainPdf::row(qreal x, qreal y, const std::vector<quint32> &glyphs, QStringView text)
{
    if (glyphs.empty())
        return;
    if (m_content.isEmpty())
        m_content = "BT\n/F1 " + number(m_points) + " Tf\n";
    // Sets the position absolutely; PDF's y axis runs up from the bottom, so on an 842-point page
    // a y of 72 from the top becomes 770.
    m_content += "1 0 0 1 " + number(x) + ' ' + number(m_pageSize.height() - y) + " Tm <";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const quint32 glyph = glyphs[i];
        // Under Identity-H each glyph id is its own two-byte code.
        m_content += hex16(glyph);
        if (glyph >= m_characterOf.size())
            m_characterOf.resize(glyph + 1, 0);
        // The first character recorded for a glyph is kept; glyphs past the end of `text` get
        // nothing from this row.
        if (m_characterOf[glyph] == 0 && qsizetype(i) < text.size())
            m_characterOf[glyph] = text[qsizetype(i)].unicode();
    }
    m_content += "> Tj\n";
}

void PlainPdf::endPage()
{
    // ET closes only a BT that a row opened; a page with no rows gets an empty content stream.
    if (!m_content.isEmpty())
        m_content += "ET\n";
    // On the first page the size is 9, so the content is 9 and the page is 10; the next page then
    // takes 11 and 12.
    const int content = int(m_offsets.size());
    const int page = content + 1;
    writeStream(content, m_content);
    m_content.clear();
    beginObject(page);
    write("<< /Type /Page /Parent " + QByteArray::number(PageTree) + " 0 R /MediaBox [0 0 " + number(m_pageSize.width())
          + ' ' + number(m_pageSize.height()) + "] /Resources << /Font << /F1 " + QByteArray::number(Type0Font)
          + " 0 R >> >> /Contents " + QByteArray::number(content) + " 0 R >>\nendobj\n");
    m_pages.push_back(page);
}

bool PlainPdf::newPage()
{
    endPage();
    return !m_failed;
}

QByteArray PlainPdf::fontFile() const
{
    // The tables in a TrueType file of their own: a directory sorted by tag, each
    // table at a multiple of four bytes.
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char *tag : FontTables) {
        QByteArray data = m_font.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(QByteArray(tag), std::move(data));
    }
    const auto count = quint16(tables.size());
    quint16 power = 1, log = 0;
    // Largest power of two not above the count: with 10 tables, power is 8 and log is 3, giving
    // searchRange 128 and rangeShift 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    // A 12-byte header plus one 16-byte directory entry per table; FontTables is in byte order by
    // tag, so the directory stays sorted.
    QByteArray file(12 + 16 * count, '\0');
    auto put16 = [&](qsizetype at, quint16 v) { qToBigEndian(v, file.data() + at); };
    auto put32 = [&](qsizetype at, quint32 v) { qToBigEndian(v, file.data() + at); };
    // The TrueType version tag.
    put32(0, 0x00010000);
    put16(4, count);
    put16(6, quint16(power * 16));
    put16(8, log);
    put16(10, quint16(count * 16 - power * 16));
    for (quint16 i = 0; i < count; ++i) {
        QByteArray &data = tables[i].second;
        if (tables[i].first == "head" && data.size() >= 12)
            qToBigEndian<quint32>(0, data.data() + 8); // its file checksum, not needed here
        // The header size and the padding of every table keep each offset a multiple of four.
        const qsizetype at = file.size();
        const qsizetype length = data.size();
        // A 13-byte table gets 3 zero bytes; a 12-byte table gets none.
        data.append(QByteArray((4 - length % 4) % 4, '\0'));
        // The checksum is the sum of the padded table's big-endian 32-bit words, wrapping modulo
        // 2^32.
        quint32 sum = 0;
        for (qsizetype b = 0; b < data.size(); b += 4)
            sum += qFromBigEndian<quint32>(data.constData() + b);
        const qsizetype entry = 12 + 16 * i;
        std::copy_n(tables[i].first.constData(), 4, file.data() + entry);
        put32(entry + 4, sum);
        put32(entry + 8, quint32(at));
        // The recorded length leaves out the padding.
        put32(entry + 12, quint32(length));
        file += data;
    }
    return file;
}

QByteArray PlainPdf::widths() const
{
    // Runs of used glyphs, each with its widths in thousandths of the size.
    QList<quint32> glyphs;
    // The glyphs used, in ascending id order.
    for (size_t g = 0; g < m_characterOf.size(); ++g)
        if (m_characterOf[g] != 0)
            glyphs.push_back(quint32(g));
    // Design metrics are used, so the advances are unhinted, at the print size.
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QByteArray out("[");
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Consecutive ids share one array, so glyphs 5, 6 and 9 give "[5 [w5 w6] 9 [w9]]".
        if (i == 0 || glyphs[i] != glyphs[i - 1] + 1)
            out += (i == 0 ? "" : "] ") + QByteArray::number(glyphs[i]) + " [";
        else
            out += ' ';
        // Converts to thousandths of the size: an advance of 6 at 12 points becomes 500.
        out += number(advances[i].x() * 1000 / m_points);
    }
    // With no glyphs used the result is "[]".
    return out + (glyphs.isEmpty() ? "]" : "]]");
}

QByteArray PlainPdf::toUnicode() const
{
    QByteArray pairs;
    int inBlock = 0;
    QByteArray map;
    const auto endBlock = [&] {
        if (inBlock > 0)
            map += QByteArray::number(inBlock) + " beginbfchar\n" + pairs + "endbfchar\n";
        pairs.clear();
        inBlock = 0;
    };
    for (size_t g = 0; g < m_characterOf.size(); ++g) {
        if (m_characterOf[g] == 0)
            continue;
        pairs += '<' + hex16(quint32(g)) + "> <" + hex16(m_characterOf[g]) + ">\n";
        // Each bfchar block holds at most 100 entries, so 250 used glyphs make blocks of 100, 100
        // and 50.
        if (++inBlock == 100)
            endBlock();
    }
    // Writes out the last, partly filled block.
    endBlock();
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
           + map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

bool PlainPdf::finish()
{
    // The last page is ended here, so there is always at least one page, even when no row was
    // written.
    endPage();

    const QByteArray head = m_font.fontTable("head");
    const QByteArray hhea = m_font.fontTable("hhea");
    // Units per em, from byte 18 of head; the floor of 1 prevents dividing by zero when the value
    // is 0 or missing.
    const qreal perUnit = 1000.0 / std::max<quint16>(1, u16(head, 18));
    // Font units to thousandths: at 2048 units per em, 1638 becomes 800.
    const auto scaled = [&](qint16 v) { return QByteArray::number(qRound(v * perUnit)); };
    const QByteArray name = '/' + postscriptName(m_font.fontTable("name"));

    beginObject(Type0Font);
    write("<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts ["
          + QByteArray::number(CidFont) + " 0 R] /ToUnicode " + QByteArray::number(ToUnicode) + " 0 R >>\nendobj\n");
    beginObject(CidFont);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name
          + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
          + QByteArray::number(Descriptor) + " 0 R /CIDToGIDMap /Identity /W " + widths() + " >>\nendobj\n");
    beginObject(Descriptor);
    // FontBBox comes from head's xMin, yMin, xMax and yMax at bytes 36 to 42; Ascent and Descent
    // come from hhea at bytes 4 and 6, and the ascender is reused as CapHeight.
    write("<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" + scaled(s16(head, 36)) + ' '
          + scaled(s16(head, 38)) + ' ' + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) + "] /ItalicAngle 0 /Ascent "
          + scaled(s16(hhea, 4)) + " /Descent " + scaled(s16(hhea, 6)) + " /CapHeight " + scaled(s16(hhea, 4))
          + " /StemV 80 /FontFile2 " + QByteArray::number(FontFile) + " 0 R >>\nendobj\n");
    const QByteArray file = fontFile();
    // Length1 is the font file's uncompressed size.
    writeStream(FontFile, file, " /Length1 " + QByteArray::number(file.size()));
    writeStream(ToUnicode, toUnicode());

    // Written late, because only now are all the page ids known.
    beginObject(PageTree);
    QByteArray kids;
    for (int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(m_pages.size()))
          + " >>\nendobj\n");
    beginObject(Catalog);
    write("<< /Type /Catalog /Pages " + QByteArray::number(PageTree) + " 0 R >>\nendobj\n");
    beginObject(Info);
    write("<< /Title " + utf16Text(m_title) + " /Creator " + utf16Text(m_title) + " /Producer "
          + utf16Text(m_title) + " >>\nendobj\n");

    const qint64 xref = m_offset;
    // Entry 0 heads the free list; each entry is 20 bytes: a 10-digit offset, generation 0, and
    // the flag n.
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t id = 1; id < m_offsets.size(); ++id)
        table += QByteArray::number(m_offsets[id]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root "
          + QByteArray::number(Catalog) + " 0 R /Info " + QByteArray::number(Info) + " 0 R >>\nstartxref\n"
          + QByteArray::number(xref) + "\n%%EOF\n");
    // False if any write fell short or any compression failed.
    return !m_failed;
}

} // namespace printing
