/*
 * Writes a PDF to a device in one forward pass. The header comes first, then each page's content
 * stream and page object as the page ends, then at finish the embedded font subsets, the shared
 * resources, the page tree, the catalog, the info and the cross-reference table. Object ids 1 to 4
 * are reserved up front so pages can name the page tree and resources before they exist. Glyphs
 * are shown through per-font 16-bit codes: a CIDToGIDMap points each code at its glyph in the
 * subset and a ToUnicode map gives back its text. Any refused write or failed compression or
 * subsetting sets a sticky failure flag, which newPage and finish report.
 */
#include "printing/pdfwriter.h"

#include "printing/fontcatalog.h"

#include <QIODevice>
#include <QtEndian>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace printing {

namespace {

// Object numbers fixed in advance; pages and fonts take the numbers after them.
enum : int { Catalog = 1, PageTree, Info, Resources, FirstFree };

// A number as PDF writes it: at most three decimals, no trailing zeros.
QByteArray number(qreal value)
{
    char buffer[32];
    // Rounds to thousandths before formatting so the trimming below works on exact digits. For
    // example 12.5 gives "12.500" and then "12.5", and 3.0 gives "3.000", then "3.", then "3". A
    // value that rounds to zero, such as -0.0004, is forced to 0.0 so that "-0" is never written.
    const double rounded = std::round(value * 1000) / 1000;
    auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 3);
    if (error != std::errc())
        return QByteArrayLiteral("0");
    while (end > buffer && end[-1] == '0')
        --end;
    if (end > buffer && end[-1] == '.')
        --end;
    return QByteArray(buffer, end - buffer);
}

// Level 1: 32,767 lines lay out in 85 ms instead of level 6's 241 ms, for a PDF of
// 1,065 KB instead of 745 KB (`build-tests/bench/print_bench LINES 7`, the lines
// from --write-lines).
QByteArray deflated(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return {};
    // deflateBound sizes the buffer for the worst case, so a single deflate call with Z_FINISH
    // must reach Z_STREAM_END. Any other status is treated as failure and returns empty.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const qsizetype size = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    out.truncate(size);
    return out;
}

// Appends the low 16 bits as four uppercase hex digits, so 0x20AC becomes "20AC". Higher bits are
// dropped.
void appendHex16(QByteArray &to, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char out[4]
        = {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15], digits[value & 15]};
    to.append(out, 4);
}

// Works per UTF-16 code unit, so a character outside the BMP comes out as its two surrogates,
// eight hex digits.
QByteArray utf16Hex(QStringView text)
{
    QByteArray out;
    for (QChar c : text)
        appendHex16(out, c.unicode());
    return out;
}

qint16 s16(const QByteArray &table, qsizetype at)
{
    // Reads a big-endian signed 16-bit value from a font table. It gives 0 when the table is too
    // short, including an empty one.
    return at + 2 <= table.size() ? qFromBigEndian<qint16>(table.constData() + at) : 0;
}

// The font's PostScript name, letters, digits and "-" only, as a PDF name holds it plainly.
QByteArray postscriptName(hb_face_t *face)
{
    char buffer[128];
    unsigned size = sizeof buffer;
    // size goes in as the buffer capacity and comes back as the byte count written, so a longer
    // name is cut to what fits.
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
    QByteArray name;
    for (unsigned i = 0; i < size; ++i) {
        const char c = buffer[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            name += c;
    }
    return name.isEmpty() ? QByteArrayLiteral("Font") : name;
}

} // namespace

PdfFont::PdfFont(const PrintFont &font) : m_source(font)
{
    hb_blob_t *blob = hb_blob_create_from_file(font.file.constData());
    hb_face_t *face = hb_face_create(blob, font.index);
    // The face and the font hold their own references, so the local handles can be released at
    // once.
    hb_blob_destroy(blob);
    // Kept at least 1 because writeFont divides by it. Setting the scale to the em size makes
    // HarfBuzz report advances in font units.
    m_upem = std::max(1u, hb_face_get_upem(face));
    m_font = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_set_scale(m_font, int(m_upem), int(m_upem));
}

PdfFont::~PdfFont()
{
    hb_font_destroy(m_font);
}

int PdfFont::advance(quint32 glyph) const
{
    return hb_font_get_glyph_h_advance(m_font, glyph);
}

quint16 PdfFont::code(quint32 glyph, QStringView text)
{
    const QPair<quint32, QString> key(glyph, text.toString());
    const auto found = m_codes.constFind(key);
    if (found != m_codes.constEnd())
        return *found;
    // Codes start at 1 and code n is m_shown[n - 1], so 0 stays free to mean "no code". After
    // 65,535 distinct pairs every new pair gets 0, which the CIDToGIDMap sends to glyph 0.
    if (m_shown.size() >= 0xFFFF)
        return 0;
    m_shown.push_back(Shown{glyph, key.second});
    const auto code = quint16(m_shown.size());
    m_codes.insert(key, code);
    return code;
}

PdfWriter::PdfWriter(QIODevice &out, qreal points, const QSizeF &pageSize, const QString &title)
    : m_out(out), m_points(points), m_pageSize(pageSize), m_title(title)
{
    // Slot 0 stands for the free entry at the head of the xref table and slots 1 to 4 for the
    // reserved objects, so the first newObject returns FirstFree.
    m_offsets.resize(FirstFree, 0);
    // The binary comment tells transfer programs the file is not plain text.
    write(QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::setFont(int n, PdfFont *font)
{
    if (size_t(n) >= m_fonts.size())
        m_fonts.resize(size_t(n) + 1, nullptr);
    m_fonts[size_t(n)] = font;
}

void PdfWriter::write(const QByteArray &bytes)
{
    // Once a write has failed nothing more is written and m_offset stops advancing. finish then
    // reports failure instead of writing a table of wrong offsets.
    if (m_failed)
        return;
    if (m_out.write(bytes) != bytes.size()) {
        m_failed = true;
        return;
    }
    m_offset += bytes.size();
}

void PdfWriter::beginObject(int id)
{
    if (size_t(id) >= m_offsets.size())
        m_offsets.resize(size_t(id) + 1, 0);
    // The byte offset is recorded for the xref table and must be taken before the header is
    // written.
    m_offsets[size_t(id)] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n");
}

int PdfWriter::newObject()
{
    const int id = int(m_offsets.size());
    m_offsets.push_back(0);
    return id;
}

void PdfWriter::writeStream(int id, const QByteArray &data, const QByteArray &extra)
{
    const QByteArray packed = deflated(data);
    if (packed.isEmpty())
        m_failed = true;
    beginObject(id);
    // /Length is the compressed size. extra carries more dictionary keys, such as /Length1 for an
    // embedded font file.
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
    write(packed);
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

void PdfWriter::run(int font, qreal x, qreal y, const quint16 *codes, qsizetype count)
{
    if (count == 0)
        return;
    beginText();
    if (font != m_currentFont) {
        // Tf is emitted only when the font changes. endClip and endPage reset m_currentFont so the
        // font is set again after the graphics state is restored or a new stream begins.
        m_content += "/F" + QByteArray::number(font) + ' ' + number(m_points) + " Tf\n";
        m_currentFont = font;
    }
    // Tm sets an absolute position for each run. y is flipped because PDF measures from the
    // bottom: on an A4 page 841.89 points high, a baseline 42.52 points from the top lands at
    // 799.37.
    m_content += "1 0 0 1 " + number(x) + ' ' + number(m_pageSize.height() - y) + " Tm <";
    for (qsizetype i = 0; i < count; ++i)
        appendHex16(m_content, codes[i]);
    m_content += "> Tj\n";
}

void PdfWriter::beginClip(qreal x, qreal y, qreal width, qreal height)
{
    // Graphics-state and path operators cannot sit inside a text object, so any open BT is closed
    // before q and the clip path.
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
    // The rectangle's bottom edge in PDF space is height - y - height. The clip stays active until
    // the matching Q in endClip.
    m_content += "q " + number(x) + ' ' + number(m_pageSize.height() - y - height) + ' ' + number(width) + ' '
        + number(height) + " re W n\n";
}

void PdfWriter::endClip()
{
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
    m_content += "Q\n";
    m_currentFont = -1; // the font is part of the state Q restores
}

void PdfWriter::beginText()
{
    if (!m_inText)
        m_content += "BT\n";
    m_inText = true;
}

void PdfWriter::beginSpan(QStringView text)
{
    // Inside the text object: a marked span and BT/ET must nest, never overlap.
    beginText();
    m_content += "/Span << /ActualText <FEFF" + utf16Hex(text) + "> >> BDC\n";
}

void PdfWriter::endSpan()
{
    m_content += "EMC\n";
}

void PdfWriter::endPage()
{
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
    // Each content stream is parsed with a fresh graphics state, so the next page must set its
    // font again.
    m_currentFont = -1;
    const int content = newObject();
    const int page = newObject();
    // The page and content ids are allocated here, after the fonts of earlier pages, so ids are
    // not in document order. The xref table covers this because it records each object's offset by
    // id.
    writeStream(content, m_content);
    m_content.clear();
    beginObject(page);
    // Every page shares the Resources object, which finish writes once all fonts are known.
    write("<< /Type /Page /Parent " + QByteArray::number(PageTree) + " 0 R /MediaBox [0 0 " + number(m_pageSize.width())
          + ' ' + number(m_pageSize.height()) + "] /Resources " + QByteArray::number(Resources) + " 0 R /Contents "
          + QByteArray::number(content) + " 0 R >>\nendobj\n");
    m_pages.push_back(page);
}

bool PdfWriter::newPage()
{
    endPage();
    return !m_failed;
}

void PdfWriter::writeFont(int n, int id)
{
    PdfFont &font = *m_fonts[size_t(n)];
    hb_face_t *face = hb_font_get_face(font.m_font);

    // The subset: the glyphs shown, renumbered; codes reach them through CIDToGIDMap.
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is always kept, since code 0 and any unmapped code fall back to it.
    hb_set_add(glyphs, 0);
    for (const PdfFont::Shown &shown : font.m_shown)
        hb_set_add(glyphs, shown.glyph);
    // Shaping is done: the layout tables are not needed to draw.
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('k', 'e', 'r', 'n'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                         HB_TAG('D', 'S', 'I', 'G'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'),
                         HB_TAG('V', 'D', 'M', 'X'), HB_TAG('g', 'a', 's', 'p'), HB_TAG('m', 'o', 'r', 'x')})
        hb_set_add(dropped, tag);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
    hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_t *subset = plan ? hb_subset_plan_execute_or_fail(plan) : nullptr;
    if (!subset) {
        m_failed = true;
        hb_subset_plan_destroy(plan);
        return;
    }
    const hb_map_t *newGlyph = hb_subset_plan_old_to_new_glyph_mapping(plan);
    hb_blob_t *blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    const QByteArray file(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);

    // The map holds two bytes per code, code 0 included, indexed by code. Entry 0 stays zero,
    // pointing at glyph 0.
    QByteArray gidMap(2 * qsizetype(font.m_shown.size() + 1), '\0');
    QByteArray widths = "[1 [";
    QByteArray map;
    int inBlock = 0;
    QByteArray pairs;
    // Scales font units to the PDF's 1000 per em. With 2048 units per em, an advance of 1229
    // becomes 600.098.
    const qreal perUnit = 1000.0 / font.m_upem;
    for (size_t i = 0; i < font.m_shown.size(); ++i) {
        const PdfFont::Shown &shown = font.m_shown[i];
        const quint32 code = quint32(i + 1);
        // Each code is stored against the glyph's new number in the subset, since subsetting
        // renumbers glyphs.
        qToBigEndian<quint16>(quint16(hb_map_get(newGlyph, shown.glyph)), gidMap.data() + 2 * code);
        widths += number(font.advance(shown.glyph) * perUnit) + ' ';
        pairs += '<';
        appendHex16(pairs, code);
        pairs += "> <" + utf16Hex(shown.text) + ">\n";
        // The codes are split into bfchar blocks of at most 100 pairs, the limit per block. For
        // example, 250 codes make blocks of 100, 100 and 50.
        if (++inBlock == 100) {
            map += "100 beginbfchar\n" + pairs + "endbfchar\n";
            pairs.clear();
            inBlock = 0;
        }
    }
    if (inBlock > 0)
        map += QByteArray::number(inBlock) + " beginbfchar\n" + pairs + "endbfchar\n";
    // The /W array starts at CID 1 and lists the widths in code order, matching code n to
    // m_shown[n - 1].
    widths += "]]";
    hb_subset_plan_destroy(plan);

    // A subset's name: six capitals of its own, then the font's name.
    quint32 hash = qHash(font.m_source.file) ^ quint32(n * 2654435761u);
    // The hash mixes the font file, the slot number and every glyph shown, so subsets of different
    // fonts or glyph sets are likely to get different six-letter prefixes.
    for (const PdfFont::Shown &shown : font.m_shown)
        hash = hash * 31 + shown.glyph;
    QByteArray tag(6, 'A');
    for (char &c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    const QByteArray name = '/' + tag + '+' + postscriptName(face);
    const QByteArray head = fontTable(face, HB_TAG('h', 'e', 'a', 'd'));
    const QByteArray hhea = fontTable(face, HB_TAG('h', 'h', 'e', 'a'));
    const auto scaled = [&](qint16 v) { return QByteArray::number(qRound(v * perUnit)); };
    const QByteArray toUnicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                 "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                                 "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
        + map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    const int cidFont = newObject(), descriptor = newObject(), fontFile = newObject(), unicode = newObject(),
              cidToGid = newObject();
    beginObject(id);
    write("<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts ["
          + QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(unicode) + " 0 R >>\nendobj\n");
    beginObject(cidFont);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name
          + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
          + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap " + QByteArray::number(cidToGid) + " 0 R /W " + widths
          + " >>\nendobj\n");
    beginObject(descriptor);
    // The head table holds xMin, yMin, xMax and yMax at offsets 36 to 42, and hhea holds the
    // ascender and descender at offsets 4 and 6. All are scaled to the 1000-unit space.
    write("<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" + scaled(s16(head, 36)) + ' '
          + scaled(s16(head, 38)) + ' ' + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42))
          + "] /ItalicAngle 0 /Ascent " + scaled(s16(hhea, 4)) + " /Descent " + scaled(s16(hhea, 6)) + " /CapHeight "
          + scaled(s16(hhea, 4)) + " /StemV 80 /FontFile2 " + QByteArray::number(fontFile) + " 0 R >>\nendobj\n");
    writeStream(fontFile, file, " /Length1 " + QByteArray::number(file.size()));
    writeStream(unicode, toUnicode);
    writeStream(cidToGid, gidMap);
}

bool PdfWriter::finish()
{
    // The last page is always written, so a writer given no runs still produces a one-page PDF.
    endPage();

    std::vector<int> fontIds(m_fonts.size(), 0);
    QByteArray fonts;
    for (size_t n = 0; n < m_fonts.size(); ++n) {
        // An unset slot or a font that showed no glyph gets no font object and no resource entry.
        if (!m_fonts[n] || m_fonts[n]->m_shown.empty())
            continue;
        fontIds[n] = newObject();
        fonts += "/F" + QByteArray::number(qsizetype(n)) + ' ' + QByteArray::number(fontIds[n]) + " 0 R ";
        writeFont(int(n), fontIds[n]);
    }
    // Resources is written after the fonts so it can name their object ids.
    beginObject(Resources);
    write("<< /Font << " + fonts + ">> >>\nendobj\n");

    beginObject(PageTree);
    QByteArray kids;
    for (int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(m_pages.size()))
          + " >>\nendobj\n");
    beginObject(Catalog);
    write("<< /Type /Catalog /Pages " + QByteArray::number(PageTree) + " 0 R >>\nendobj\n");
    beginObject(Info);
    const QByteArray title = "<FEFF" + utf16Hex(m_title) + '>';
    // The same title string is used for Title, Creator and Producer.
    write("<< /Title " + title + " /Creator " + title + " /Producer " + title + " >>\nendobj\n");

    const qint64 xref = m_offset;
    // Each entry is exactly 20 bytes: ten digits, a space, five digits, a space, a type letter,
    // then a space and a newline. Entries go in id order starting from the free entry 0.
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t id = 1; id < m_offsets.size(); ++id)
        table += QByteArray::number(m_offsets[id]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root "
          + QByteArray::number(Catalog) + " 0 R /Info " + QByteArray::number(Info) + " 0 R >>\nstartxref\n"
          + QByteArray::number(xref) + "\n%%EOF\n");
    return !m_failed;
}

} // namespace printing
