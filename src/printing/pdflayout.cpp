#include "printing/pdflayout.h"

#include "printing/printdocument.h"

#include "core/failure.h"
#include "core/names.h"
#include "printing/fontcatalog.h"
#include "printing/pdfwriter.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QRectF>
#include <QTextBoundaryFinder>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace printing {

namespace {

// The list view's own default, so an untouched font name prints as it is shown.
const QString DefaultFamily = QStringLiteral("Arial");

constexpr qreal ToPoints = 72.0 / PdfLayout::Resolution;

QString pointsText(qreal points)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(points, 'g', 6);
}

[[noreturn]] void tooLarge(qreal points)
{
    throw core::Error(QStringLiteral("Stampa non riuscita: con il carattere di %1 punti "
                                   "nemmeno una riga entra nella pagina.")
                        .arg(pointsText(points)));
}

[[noreturn]] void notBuilt()
{
    throw core::Error(QStringLiteral("Stampa non riuscita: il documento da stampare non si può preparare."));
}

struct LineGrid
{
    qreal ascent = 0;
    qreal lineSpacing = 0;
    int perPage = 0;
    QRectF area; // the page inside the margins, in device units
    qreal indent = 0; // where a continuation row starts, in device units
};

// One printed row of a line: the characters [from, to) starting `indent` in.
struct Piece
{
    qsizetype from = 0;
    qsizetype to = 0;
    qreal indent = 0;
};

// Where a row may preferably end: after a space or a path or name separator.
bool isBreakAfter(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'/':
    case u'\\':
    case u'-':
    case u'_':
    case u'.':
        return true;
    default:
        return false;
    }
}

// Characters that go with the one before them, in its font when it has them.
bool joinsPrevious(char32_t c)
{
    const int type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK
        || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// File names read letter by letter: no ligatures, and no kerning, so a line drawn
// from the table of plain characters and a shaped one are spaced alike.
const std::array<hb_feature_t, 4> Features{{{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                            {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                            {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u},
                                            {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u}}};

// Lays lines out in the document's fonts, and draws them on a PdfWriter's pages.
// Lines made only of characters the first font has in its table of Latin ones
// (nearly every file name) take their glyphs and advances from that table and
// print as one run of glyphs: shaping such lines buys nothing and costs most of
// the layout (32,767 plain lines: 67 ms this way, 255 ms when 12,000 of them are
// Cyrillic and shaped; `build-tests/bench/print_bench --layout FILE`, the lines
// from `--write-lines`). Any other line is split into runs by direction
// (Unicode's bidirectional algorithm, left to right as base direction for names,
// from the first strong character for the user's own lines), by script and by
// font (the first of fontconfig's order that has a letter and its marks), and each
// run is shaped with HarfBuzz. A character no font has prints as its code point.
//
// A line wider than the page goes on over as many rows as it needs (split): no
// character is ever dropped, and no glyph crosses the right margin unless one
// glyph alone is wider than the whole row.
class Typesetter
{
public:
    Typesetter(const QString &fontName, float points, const QPageLayout &layout)
        : m_pixelSize(points * PdfLayout::Resolution / 72.0),
          m_order(fontsFor(fontName.trimmed().isEmpty() ? DefaultFamily : fontName))
    {
        if (m_order.empty())
            notBuilt();
        m_fonts.resize(m_order.size());
        PdfFont &first = font(0);
        hb_font_t *hb = first.hbFont();
        const qreal scale = m_pixelSize / first.unitsPerEm();
        hb_position_t ascender = 0, descender = 0, gap = 0;
        hb_ot_metrics_get_position_with_fallback(hb, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
        hb_ot_metrics_get_position_with_fallback(hb, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
        hb_ot_metrics_get_position_with_fallback(hb, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
        const qreal leading = std::max(0, gap) * scale;
        m_grid.ascent = ascender * scale;
        m_grid.lineSpacing = (ascender - descender) * scale + leading;
        m_grid.area = layout.paintRectPixels(PdfLayout::Resolution);
        // The last line needs its ascent and descent, not the leading below it.
        m_grid.perPage = int(std::floor((m_grid.area.height() + leading) / m_grid.lineSpacing + 1e-9));
        if (m_grid.perPage < 1)
            tooLarge(points);
        // Every name starts at the margin; its continuation rows start 2 em in, where a
        // name would start only after six spaces or more of its own, so a continuation
        // is not read as a name. At most a quarter of the width: big sizes keep room for text.
        const qreal em = m_pixelSize;
        m_grid.indent = std::round(std::min(2 * em, m_grid.area.width() / 4));

        for (char16_t c = 0; c < TableSize; ++c) {
            hb_codepoint_t glyph = 0;
            // Control characters and the soft hyphen are not drawn as plain glyphs.
            const bool drawn = !(c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD);
            if (drawn && hb_font_get_nominal_glyph(hb, c, &glyph)) {
                m_glyphs[c] = glyph;
                m_advances[c] = first.advance(glyph) * scale;
            }
        }
        m_buffer = hb_buffer_create();
        m_bidi = ubidi_open();
    }

    ~Typesetter()
    {
        hb_buffer_destroy(m_buffer);
        ubidi_close(m_bidi);
    }

    const LineGrid &grid() const { return m_grid; }

    void attach(PdfWriter *writer)
    {
        m_writer = writer;
        for (size_t n = 0; n < m_fonts.size(); ++n)
            if (m_fonts[n])
                m_writer->setFont(int(n), m_fonts[n].get());
    }

    // The line with every character that no font has, and every control character,
    // written as its code point ("⟨U+0928⟩"), so that nothing prints as a box or not at all.
    QString printable(const QString &line) const
    {
        if (isPlain(line))
            return line;
        QString out;
        out.reserve(line.size());
        for (qsizetype i = 0; i < line.size();) {
            char32_t c = line[i].unicode();
            qsizetype length = 1;
            if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(line[i], line[i + 1]);
                length = 2;
            }
            const bool control = u_charType(UChar32(c)) == U_CONTROL_CHAR;
            if (control || (!covered(c) && !u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)))
                out += QStringLiteral("\u27E8U+%1\u27E9")
                           .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
            else
                out += QStringView(line).sliced(i, length);
            i += length;
        }
        return out;
    }

    // The rows text prints on, in order; an empty text takes one empty row. `asTyped`
    // lines take their direction from their first strong character, names are left to
    // right. Valid until the next call.
    const QList<Piece> &split(const QString &text, bool asTyped)
    {
        m_pieces.clear();
        m_plain = isPlain(text);
        m_baseLevel = asTyped ? UBIDI_DEFAULT_LTR : 0;
        m_boundaries.clear();
        const qsizetype n = text.size();
        const qreal width = m_grid.area.width();
        if (n == 0) {
            m_pieces.append(Piece{});
            return m_pieces;
        }
        qsizetype from = 0;
        qreal indent = 0;
        do {
            qsizetype to = fittingEnd(text, from, width - indent);
            if (to == from && indent > 0) {
                // Not one character fits after the indent: this row starts at the margin.
                indent = 0;
                to = fittingEnd(text, from, width);
            }
            if (to == from)
                to = nextBoundary(text, from); // one glyph wider than a row: printed past the margin
            if (to < n)
                to = preferredEnd(text, from, to);
            // Spaces have no ink: those just past the margin stay on this row rather
            // than start the next one, where they would read as a deeper indent.
            while (to < n && text[to] == u' ' && isBoundary(text, to + 1))
                ++to;
            m_pieces.append(Piece{from, to, indent});
            from = to;
            indent = m_grid.indent;
        } while (from < n);
        return m_pieces;
    }

    // Draws a piece of text (from the last split) on the given row of the page.
    void draw(const QString &text, const Piece &piece, int row)
    {
        const qreal top = m_grid.area.top() + row * m_grid.lineSpacing;
        const qreal left = m_grid.area.left() + piece.indent;
        const qreal baseline = top + m_grid.ascent;
        const QStringView part = QStringView(text).sliced(piece.from, piece.to - piece.from);
        if (m_plain)
            drawPlain(part, left, baseline);
        else
            drawShaped(part.toString(), left, top, baseline);
    }

private:
    static constexpr char16_t TableSize = 0x250; // up to the end of Latin Extended-B

    struct Glyph
    {
        quint32 id;
        qreal x; // device units from the run's origin
        qreal y;
        qsizetype from; // the characters of its cluster
        qsizetype to;
    };
    struct Run
    {
        int font;
        bool rightToLeft;
        qsizetype from;
        qsizetype to;
        std::vector<Glyph> glyphs;
        qsizetype directionFrom = 0; // the run of one direction it is part of
        qsizetype directionTo = 0;
    };

    PdfFont &font(int n)
    {
        std::unique_ptr<PdfFont> &f = m_fonts[size_t(n)];
        if (!f) {
            f = std::make_unique<PdfFont>(*m_order[size_t(n)]);
            if (m_writer)
                m_writer->setFont(n, f.get());
        }
        return *f;
    }

    bool covers(size_t n, char32_t c) const { return FcCharSetHasChar(m_order[n]->charset, FcChar32(c)); }

    // The first font of the order that has c, -1 for none; remembered, since a line
    // asks for each of its characters and the order holds every installed font.
    int firstFont(char32_t c) const
    {
        const auto known = m_firstFont.constFind(c);
        if (known != m_firstFont.cend())
            return *known;
        int found = -1;
        for (size_t n = 0; n < m_order.size() && found < 0; ++n)
            if (covers(n, c))
                found = int(n);
        m_firstFont.insert(c, found);
        return found;
    }

    bool covered(char32_t c) const { return firstFont(c) >= 0; }

    int fontFor(char32_t c, int previous) const
    {
        if (previous >= 0 && joinsPrevious(c) && covers(size_t(previous), c))
            return previous;
        if (const int n = firstFont(c); n >= 0)
            return n;
        return previous >= 0 ? previous : 0;
    }

    bool isPlain(const QString &text) const
    {
        for (QChar c : text)
            if (c.unicode() >= TableSize || m_glyphs[c.unicode()] == 0)
                return false;
        return true;
    }

    // The runs of text [from, to) in visual order, each shaped, placed from x = 0.
    // Returns the width.
    qreal shape(const QString &text, std::vector<Run> &runs)
    {
        runs.clear();
        UErrorCode error = U_ZERO_ERROR;
        ubidi_setPara(m_bidi, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                      UBiDiLevel(m_baseLevel), nullptr, &error);
        if (U_FAILURE(error))
            notBuilt();
        const int32_t count = ubidi_countRuns(m_bidi, &error);
        qreal x = 0;
        for (int32_t v = 0; v < count; ++v) {
            int32_t start = 0, length = 0;
            const bool rtl = ubidi_getVisualRun(m_bidi, v, &start, &length) == UBIDI_RTL;
            const size_t first = runs.size();
            itemize(text, start, start + length, rtl, runs);
            for (size_t r = first; r < runs.size(); ++r) {
                runs[r].directionFrom = start;
                runs[r].directionTo = start + length;
            }
            if (rtl)
                std::reverse(runs.begin() + qsizetype(first), runs.end());
            for (size_t r = first; r < runs.size(); ++r)
                x = shapeRun(text, runs[r], x);
        }
        return x;
    }

    // Whether font n has every character of text[from, to) but the invisible ones.
    bool coversAll(size_t n, const QString &text, qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to;) {
            const char32_t c = codePointAt(text, i, to);
            if (!covers(n, c) && !u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
                return false;
            i += c > 0xFFFF ? 2 : 1;
        }
        return true;
    }

    // The first font that has every character of text[from, to); -1 if none has them all.
    int fontForCluster(const QString &text, qsizetype from, qsizetype to) const
    {
        for (size_t n = 0; n < m_order.size(); ++n)
            if (coversAll(n, text, from, to))
                return int(n);
        return -1;
    }

    static char32_t codePointAt(const QString &text, qsizetype i, qsizetype end)
    {
        if (text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(text[i], text[i + 1]);
        return text[i].unicode();
    }

    // Cuts [from, to) into runs of one font and one script. A letter and its marks
    // take one font that has them all, where there is one; blanks and punctuation
    // stay in the font of the run they are in, when it has them.
    void itemize(const QString &text, qsizetype from, qsizetype to, bool rtl, std::vector<Run> &runs) const
    {
        int runFont = -1;
        UScriptCode runScript = USCRIPT_COMMON;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
        qsizetype clusterEnd = from;
        int clusterFont = -1;
        for (qsizetype i = from; i < to;) {
            const char32_t c = codePointAt(text, i, to);
            const qsizetype length = c > 0xFFFF ? 2 : 1;
            UErrorCode error = U_ZERO_ERROR;
            UScriptCode script = uscript_getScript(UChar32(c), &error);
            const bool weak = script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
            if (i >= clusterEnd) {
                clusters.setPosition(i - from);
                const qsizetype next = clusters.toNextBoundary();
                clusterEnd = next < 0 ? to : from + next;
                const bool keep = weak && runFont >= 0 && coversAll(size_t(runFont), text, i, clusterEnd);
                clusterFont = keep ? runFont : fontForCluster(text, i, clusterEnd);
            }
            const int f = clusterFont >= 0 ? clusterFont : fontFor(c, runFont);
            if (runFont < 0 || f != runFont || (!weak && runScript != USCRIPT_COMMON && script != runScript)) {
                runs.push_back(Run{f, rtl, i, i + length, {}});
                runFont = f;
                runScript = weak ? USCRIPT_COMMON : script;
            } else {
                runs.back().to = i + length;
                if (runScript == USCRIPT_COMMON && !weak)
                    runScript = script;
            }
            i += length;
        }
    }

    qreal shapeRun(const QString &text, Run &run, qreal x)
    {
        PdfFont &f = font(run.font);
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(m_buffer, text.utf16(), int(text.size()), unsigned(run.from), int(run.to - run.from));
        hb_buffer_set_direction(m_buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(m_buffer);
        hb_shape(f.hbFont(), m_buffer, Features.data(), unsigned(Features.size()));
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(m_buffer, &count);
        std::vector<qsizetype> starts;
        for (unsigned i = 0; i < count; ++i)
            starts.push_back(qsizetype(info[i].cluster));
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        const qreal scale = m_pixelSize / f.unitsPerEm();
        run.glyphs.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            const qsizetype from = qsizetype(info[i].cluster);
            const auto next = std::upper_bound(starts.begin(), starts.end(), from);
            const qsizetype to = next == starts.end() ? run.to : *next;
            run.glyphs.push_back(
                Glyph{info[i].codepoint, x + pos[i].x_offset * scale, -pos[i].y_offset * scale, from, to});
            x += pos[i].x_advance * scale;
        }
        return x;
    }

    // Grapheme cluster boundaries of a shaped line, found once it needs more than a row.
    const std::vector<qsizetype> &boundaries(const QString &text)
    {
        if (m_boundaries.empty()) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
                m_boundaries.push_back(at);
        }
        return m_boundaries;
    }

    // Plain lines hold no combining marks or surrogates: every position is a boundary.
    bool isBoundary(const QString &text, qsizetype at)
    {
        if (m_plain || at >= text.size())
            return true;
        const std::vector<qsizetype> &b = boundaries(text);
        return std::binary_search(b.begin(), b.end(), at);
    }

    qsizetype nextBoundary(const QString &text, qsizetype at)
    {
        if (m_plain)
            return at + 1;
        const std::vector<qsizetype> &b = boundaries(text);
        return *std::upper_bound(b.begin(), b.end(), at);
    }

    // The furthest end such that text[from, end) fits in `room`; from if nothing does.
    qsizetype fittingEnd(const QString &text, qsizetype from, qreal room)
    {
        if (m_plain) {
            qreal x = 0;
            qsizetype at = from;
            for (; at < text.size(); ++at) {
                x += m_advances[text[at].unicode()];
                if (x > room)
                    break;
            }
            return at;
        }
        if (fitsShaped(text.sliced(from), room))
            return text.size();
        // Shaped widths are not sums of characters: search the boundaries.
        const std::vector<qsizetype> &b = boundaries(text);
        auto low = std::upper_bound(b.begin(), b.end(), from) - b.begin(); // first candidate end
        auto high = qsizetype(b.size()) - 1; // text.size(), known not to fit
        qsizetype best = from;
        while (low < high) {
            const auto mid = (low + high) / 2;
            if (fitsShaped(text.sliced(from, b[mid] - from), room)) {
                best = b[mid];
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return best;
    }

    // A row that must break ends after a space or separator in its last third, if
    // it has one, so that names and folders are cut where a reader expects it.
    qsizetype preferredEnd(const QString &text, qsizetype from, qsizetype to)
    {
        const qsizetype shortest = from + (2 * (to - from) + 2) / 3;
        for (qsizetype end = to; end > from && end >= shortest; --end)
            if (isBreakAfter(text[end - 1]) && isBoundary(text, end))
                return end;
        return to;
    }

    // Whether every glyph of text, laid out alone, ends within room.
    bool fitsShaped(const QString &text, qreal room)
    {
        shape(text, m_runs);
        for (const Run &run : m_runs) {
            const PdfFont &f = *m_fonts[size_t(run.font)];
            const qreal scale = m_pixelSize / f.unitsPerEm();
            for (const Glyph &g : run.glyphs)
                if (g.x + std::max(0, f.advance(g.id)) * scale > room + 1e-6)
                    return false;
        }
        return true;
    }

    void drawPlain(QStringView text, qreal left, qreal baseline)
    {
        m_codes.clear();
        PdfFont &first = font(0);
        for (QChar c : text) {
            quint16 &code = m_plainCodes[c.unicode()];
            if (code == 0)
                code = first.code(m_glyphs[c.unicode()], QStringView(&c, 1));
            m_codes.push_back(code);
        }
        m_writer->run(0, left * ToPoints, baseline * ToPoints, m_codes.data(), qsizetype(m_codes.size()));
    }

    void drawShaped(const QString &text, qreal left, qreal top, qreal baseline)
    {
        shape(text, m_runs);
        // A name stays in its row: marks stacked high, or a taller fallback font, are cut
        // at the row's band.
        m_writer->beginClip(0, top * ToPoints, m_grid.area.right() * 2 * ToPoints, m_grid.lineSpacing * ToPoints);
        for (size_t r = 0; r < m_runs.size(); ++r) {
            const Run &run = m_runs[r];
            PdfFont &f = font(run.font);
            const qreal scale = m_pixelSize / f.unitsPerEm();
            // Right-to-left text is drawn from its left: a span tells it in the order written.
            const bool opensSpan = run.rightToLeft && (r == 0 || m_runs[r - 1].directionFrom != run.directionFrom);
            const bool closesSpan
                = run.rightToLeft && (r + 1 == m_runs.size() || m_runs[r + 1].directionFrom != run.directionFrom);
            if (opensSpan)
                m_writer->beginSpan(QStringView(text).sliced(run.directionFrom, run.directionTo - run.directionFrom));
            m_codes.clear();
            qreal startX = 0, startY = 0, nextX = 0;
            const auto flush = [&] {
                m_writer->run(run.font, (left + startX) * ToPoints, (baseline + startY) * ToPoints, m_codes.data(),
                              qsizetype(m_codes.size()));
                m_codes.clear();
            };
            for (size_t i = 0; i < run.glyphs.size();) {
                // The glyphs of one cluster: several of them for its characters read as one.
                size_t end = i + 1;
                while (end < run.glyphs.size() && run.glyphs[end].from == run.glyphs[i].from)
                    ++end;
                const Glyph &g0 = run.glyphs[i];
                const QStringView characters = QStringView(text).sliced(g0.from, g0.to - g0.from);
                const bool spanned = end - i > 1 && !run.rightToLeft;
                if (spanned) {
                    if (!m_codes.empty())
                        flush();
                    m_writer->beginSpan(characters);
                }
                for (size_t k = i; k < end; ++k) {
                    const Glyph &g = run.glyphs[k];
                    const quint16 code = f.code(g.id, k == i ? characters : QStringView());
                    if (!m_codes.empty() && (std::abs(g.x - nextX) > 1e-3 || g.y != startY))
                        flush();
                    if (m_codes.empty()) {
                        startX = g.x;
                        startY = g.y;
                        nextX = g.x;
                    }
                    m_codes.push_back(code);
                    nextX += f.advance(g.id) * scale;
                }
                if (spanned) {
                    flush();
                    m_writer->endSpan();
                }
                i = end;
            }
            if (!m_codes.empty())
                flush();
            if (closesSpan)
                m_writer->endSpan();
        }
        m_writer->endClip();
    }

    const qreal m_pixelSize; // the size in device units
    const std::vector<const PrintFont *> m_order;
    std::vector<std::unique_ptr<PdfFont>> m_fonts; // by place in m_order, made on first use
    LineGrid m_grid;
    PdfWriter *m_writer = nullptr;
    std::array<quint32, TableSize> m_glyphs{};
    std::array<qreal, TableSize> m_advances{};
    std::array<quint16, TableSize> m_plainCodes{};
    hb_buffer_t *m_buffer = nullptr;
    UBiDi *m_bidi = nullptr;
    std::vector<Run> m_runs;
    std::vector<quint16> m_codes;
    // The line being split.
    bool m_plain = true;
    int m_baseLevel = 0;
    std::vector<qsizetype> m_boundaries;
    QList<Piece> m_pieces;
    mutable QHash<char32_t, int> m_firstFont;
};

QPageLayout pageLayoutFor(const QPageSize &pageSize, const QMarginsF &unprintable)
{
    const QMarginsF margins(
        qMax(PdfLayout::MarginPoints, unprintable.left()), qMax(PdfLayout::MarginPoints, unprintable.top()),
        qMax(PdfLayout::MarginPoints, unprintable.right()), qMax(PdfLayout::MarginPoints, unprintable.bottom()));
    return QPageLayout(pageSize.isValid() ? pageSize : QPageSize(QPageSize::A4), QPageLayout::Portrait, margins,
                       QPageLayout::Point);
}

} // namespace

PdfLayout::PdfLayout(const QPageSize &pageSize, const QMarginsF &unprintable)
    : m_layout(pageLayoutFor(pageSize, unprintable))
{ }

int PdfLayout::linesPerPage(const QString &fontName, float points) const
{
    checkFontSize(points);
    return Typesetter(fontName, points, m_layout).grid().perPage;
}

QByteArray PdfLayout::render(const PrintDocument &doc) const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    render(doc, buffer);
    return pdf;
}

void PdfLayout::render(const PrintDocument &doc, QIODevice &out) const
{
    checkFontSize(doc.fontSize);
    if (!out.isOpen() && !out.open(QIODevice::WriteOnly))
        notBuilt();
    Typesetter typesetter(doc.fontName, doc.fontSize, m_layout);
    const LineGrid &grid = typesetter.grid();
    // Pages of whole points, as the print service's media are given.
    PdfWriter pdf(out, doc.fontSize, QSizeF(m_layout.fullRectPoints().size()), QStringLiteral("Tabulino"));
    typesetter.attach(&pdf);
    int row = 0;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const bool asTyped = doc.printsAsTyped(i);
        const QString text = typesetter.printable(asTyped ? doc.lines[i] : core::visibleText(doc.lines[i]));
        for (const Piece &piece : typesetter.split(text, asTyped)) {
            // Continuation rows count as rows: they may go on to the next page.
            if (row == grid.perPage) {
                // A target that stopped taking the document ends the layout too.
                if (!pdf.newPage())
                    notBuilt();
                row = 0;
            }
            typesetter.draw(text, piece, row++);
        }
    }
    if (!pdf.finish())
        notBuilt();
}

} // namespace printing
