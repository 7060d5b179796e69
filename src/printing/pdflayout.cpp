#include "printing/pdflayout.h"

#include "printing/printdocument.h"

#include "core/failure.h"
#include "printing/fonts.h"
#include "printing/plainpdf.h"
#include "core/names.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
// Set while this thread writes a PDF: its streams are deflated at level 1.
thread_local bool fastDeflate = false;
} // namespace

// QPdfWriter deflates every page's content at zlib's default level 6: half the
// time of a layout (perf record: 50 % in libz for 32767 lines). Level 1 lays the
// same out in 154 ms instead of 233 ms, the PDF 1.9 MB instead of 1.1 MB
// (`build/bench/print_bench LINES 5`, lines from --write-lines). QPdfWriter has no
// setting for it, so the program's own deflateInit_, which Qt reaches through the
// dynamic linker, picks the level while a PDF is written here and keeps every
// other caller's.
extern "C" int deflateInit_(z_streamp strm, int level, const char *version, int streamSize)
{
    if (fastDeflate && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace printing {

namespace {

// The list view's own default, so an untouched font name prints as it is shown.
const QString DefaultFamily = QStringLiteral("Arial");

QString pointsText(qreal points)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(points, 'g', 6);
}

[[noreturn]] void tooLarge(qreal points)
{
    throw tk::Error(QStringLiteral("Stampa non riuscita: con il carattere di %1 punti "
                                   "nemmeno una riga entra nella pagina.")
                        .arg(pointsText(points)));
}

[[noreturn]] void notBuilt()
{
    throw tk::Error(QStringLiteral("Stampa non riuscita: il documento da stampare non si può preparare."));
}

struct LineGrid
{
    qreal ascent = 0;
    qreal lineSpacing = 0;
    int perPage = 0;
    QSizeF area; // the page inside the margins, in device units
    qreal indent = 0; // where a continuation row starts, in device units
};

LineGrid lineGrid(const QPageLayout &layout, const QFont &font, const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    LineGrid grid;
    grid.ascent = metrics.ascent();
    grid.lineSpacing = metrics.lineSpacing();
    grid.area = layout.paintRectPixels(PdfLayout::Resolution).size();
    // The last line needs its ascent and descent, not the leading below it.
    grid.perPage = int(std::floor((grid.area.height() + metrics.leading()) / grid.lineSpacing + 1e-9));
    if (grid.perPage < 1)
        tooLarge(font.pointSizeF());
    // Every name starts at the margin; its continuation rows start 2 em in, where a
    // name would start only after six spaces or more of its own, so a continuation
    // is not read as a name. At most a quarter of the width: big sizes keep room for text.
    const qreal em = font.pointSizeF() * PdfLayout::Resolution / 72.0;
    grid.indent = std::round(std::min(2 * em, grid.area.width() / 4));
    return grid;
}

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

// Draws lines on the painter's pages. Lines made only of characters that the
// document font has (Latin, as in nearly every file name) take their glyphs and
// advances from a table built once and are drawn a page at a time: shaping each
// of 32767 lines costs as much again as writing the whole PDF. Anything else
// goes through QTextLayout for shaping and fallback fonts.
// Measured against one QPainter::drawText per line on the same writer, page and
// font (`build-tests/bench/print_bench --write-lines /tmp/l 32767`, then
// `print_bench --against-draw-text /tmp/l 5`, December 2026): 139 ms against
// 312 ms, 0.45x.
//
// A line wider than the page goes on over as many rows as it needs (split): no
// character is ever dropped, and no glyph crosses the right margin unless one
// glyph alone is wider than the whole row.
class Typesetter
{
public:
    // `painter` draws what addPiece lays out; without one, the typesetter only splits
    // lines and gives glyphs. `device` is the one the font is measured for.
    Typesetter(QPainter *painter, const QPaintDevice *device, const QFont &font, const LineGrid &grid)
        : m_painter(painter), m_device(device), m_font(font), m_grid(grid), m_rawFont(QRawFont::fromFont(font))
    {
        std::array<QChar, TableSize> chars;
        for (char16_t c = 0; c < TableSize; ++c)
            chars[c] = QChar(c);
        int count = TableSize;
        m_rawFont.glyphIndexesForChars(chars.data(), TableSize, m_glyphs.data(), &count);
        m_rawFont.advancesForGlyphIndexes(m_glyphs.data(), m_advances.data(), TableSize, QRawFont::UseDesignMetrics);
        // Control characters and the soft hyphen are not drawn as plain glyphs.
        for (char16_t c = 0; c < TableSize; ++c)
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD)
                m_glyphs[c] = 0;
    }

    // The rows text prints on, in order; an empty text takes one empty row. Valid
    // until the next call.
    const QList<Piece> &split(const QString &text)
    {
        m_pieces.clear();
        m_plain = isPlain(text);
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

    // Whether text is drawn from the table alone (it must be for glyph()).
    bool plain(const QString &text) const { return isPlain(text); }
    quint32 glyph(QChar c) const { return m_glyphs[c.unicode()]; }
    const QRawFont &rawFont() const { return m_rawFont; }

    // Draws piece of text (from the last split) on the given row of the page.
    void addPiece(const QString &text, const Piece &piece, int row)
    {
        const qreal top = row * m_grid.lineSpacing;
        if (m_plain)
            addPlain(QStringView(text).sliced(piece.from, piece.to - piece.from), piece.indent, top + m_grid.ascent);
        else
            addShaped(text.sliced(piece.from, piece.to - piece.from), piece.indent, top);
    }

    // Draws what addPiece collected; call before a page ends.
    void flush()
    {
        if (m_pendingGlyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes(m_pendingGlyphs);
        run.setPositions(m_pendingPositions);
        m_painter->drawGlyphRun(QPointF(0, 0), run);
        m_pendingGlyphs.clear();
        m_pendingPositions.clear();
    }

private:
    static constexpr char16_t TableSize = 0x250; // up to the end of Latin Extended-B

    bool isPlain(const QString &text) const
    {
        for (QChar c : text)
            if (c.unicode() >= TableSize || m_glyphs[c.unicode()] == 0)
                return false;
        return true;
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
                x += m_advances[text[at].unicode()].x();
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

    void addPlain(QStringView text, qreal indent, qreal baseline)
    {
        qreal x = indent;
        for (QChar c : text) {
            m_pendingGlyphs.append(m_glyphs[c.unicode()]);
            // Whole device units (1/1200 inch) keep the page's content short.
            m_pendingPositions.append(QPointF(std::round(x), baseline));
            x += m_advances[c.unicode()].x();
        }
    }

    static void layOut(QTextLayout &layout)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }

    // Whether every glyph of text, laid out alone, ends within room.
    bool fitsShaped(const QString &text, qreal room) const
    {
        QTextLayout layout(text, m_font, m_device);
        layOut(layout);
        const QTextLine line = layout.lineAt(0);
        if (!line.isValid())
            return true;
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun &run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (positions[i].x() + advances[i].x() > room)
                    return false;
        }
        return true;
    }

    void addShaped(const QString &text, qreal indent, qreal top)
    {
        flush(); // keeps the text in line order for readers that copy it
        QTextLayout layout(text, m_font, m_device);
        layOut(layout);
        const QTextLine line = layout.lineAt(0);
        if (!line.isValid())
            return;
        // A fallback font may be taller: keep the baseline where the document font has it.
        const QPointF origin(indent, top + m_grid.ascent - line.ascent());
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun &run : runs)
            if (!run.glyphIndexes().isEmpty())
                m_painter->drawGlyphRun(origin, run);
    }

    QPainter *const m_painter;
    const QPaintDevice *const m_device;
    const QFont m_font;
    const LineGrid m_grid;
    const QRawFont m_rawFont;
    std::array<quint32, TableSize> m_glyphs{};
    std::array<QPointF, TableSize> m_advances{};
    QList<quint32> m_pendingGlyphs;
    QList<QPointF> m_pendingPositions;
    // The line being split.
    bool m_plain = true;
    std::vector<qsizetype> m_boundaries;
    QList<Piece> m_pieces;
};

// Passes the writer's bytes on to the real target and remembers a write it refused:
// QPdfWriter itself does not look at what its device answers.
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QIODevice &target) : m_target(target) { }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed || m_target.write(data, size) != size) {
            m_failed = true;
            return -1;
        }
        return size;
    }

private:
    QIODevice &m_target;
    bool m_failed = false;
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

QFont PdfLayout::fontFor(const QString &name, float points)
{
    QFont font = printing::fontByName(name.trimmed().isEmpty() ? DefaultFamily : name, points);
    // Kerning would make shaped lines differ from the table-driven ones.
    font.setKerning(false);
    return font;
}

int PdfLayout::linesPerPage(const QString &fontName, float points) const
{
    checkFontSize(points);
    QBuffer nowhere; // metrics only: nothing is painted
    QPdfWriter probe(&nowhere);
    probe.setResolution(Resolution);
    return lineGrid(m_layout, QFont(fontFor(fontName, points), &probe), &probe).perPage;
}

QByteArray PdfLayout::render(const PrintDocument &doc) const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    render(doc, buffer);
    return pdf;
}

namespace {

// The document in its own font alone, every line drawn from the typesetter's table,
// as PlainPdf writes it: a row is one run of glyphs, where the general route's writer
// moves to every glyph on its own. 32,767 lines lay out in 75 ms instead of 140 ms
// (`build-tests/bench/print_bench LINES 5`), and the whole print takes 0.15 of
// `paps | lp` instead of 0.28 (bench/print_bench.sh). The pages, rows and positions
// are those of the general route. False, with nothing written, when some line or
// the font needs the general route.
bool renderPlain(const PrintDocument &doc, const QPageLayout &layout, QIODevice &out)
{
    QBuffer nowhere; // metrics only
    QPdfWriter probe(&nowhere);
    probe.setResolution(PdfLayout::Resolution);
    const QFont font(PdfLayout::fontFor(doc.fontName, doc.fontSize), &probe);
    const LineGrid grid = lineGrid(layout, font, &probe);
    Typesetter typesetter(nullptr, &probe, font, grid);
    QRawFont pdfFont = typesetter.rawFont();
    pdfFont.setPixelSize(font.pointSizeF()); // the PDF's units are points
    if (!PlainPdf::canEmbed(pdfFont))
        return false;
    for (const QString &line : doc.lines)
        if (!typesetter.plain(tk::visibleText(line)))
            return false;

    CheckedDevice checked(out);
    checked.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Where the general route's writer puts its pages and their origin: whole points,
    // then whole device units.
    PlainPdf pdf(checked, pdfFont, QSizeF(layout.fullRectPoints().size()), QStringLiteral("Tabulino"));
    const QRect area = layout.paintRectPixels(PdfLayout::Resolution);
    constexpr qreal ToPoints = 72.0 / PdfLayout::Resolution;
    std::vector<quint32> glyphs;
    int row = 0;
    for (const QString &line : doc.lines) {
        const QString text = tk::visibleText(line);
        for (const Piece &piece : typesetter.split(text)) {
            if (row == grid.perPage) {
                if (!pdf.newPage() || checked.failed())
                    notBuilt();
                row = 0;
            }
            glyphs.clear();
            for (qsizetype i = piece.from; i < piece.to; ++i)
                glyphs.push_back(typesetter.glyph(text[i]));
            pdf.row((area.left() + piece.indent) * ToPoints,
                    (area.top() + row * grid.lineSpacing + grid.ascent) * ToPoints, glyphs,
                    QStringView(text).sliced(piece.from, piece.to - piece.from));
            ++row;
        }
    }
    if (!pdf.finish() || checked.failed())
        notBuilt();
    return true;
}

} // namespace

void PdfLayout::render(const PrintDocument &doc, QIODevice &out) const
{
    checkFontSize(doc.fontSize);
    if (!out.isOpen() && !out.open(QIODevice::WriteOnly))
        notBuilt();
    if (renderPlain(doc, m_layout, out))
        return;
    struct FastDeflate
    {
        FastDeflate() { fastDeflate = true; }
        ~FastDeflate() { fastDeflate = false; }
    } fast;
    CheckedDevice checked(out);
    checked.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QPdfWriter writer(&checked);
    writer.setResolution(Resolution);
    writer.setCreator(QStringLiteral("Tabulino"));
    writer.setTitle(QStringLiteral("Tabulino"));
    writer.setPageLayout(m_layout);

    const QFont font(fontFor(doc.fontName, doc.fontSize), &writer);
    const LineGrid grid = lineGrid(m_layout, font, &writer);

    QPainter painter;
    if (!painter.begin(&writer))
        notBuilt();
    painter.setFont(font);
    Typesetter typesetter(&painter, &writer, font, grid);
    int row = 0;
    for (const QString &line : doc.lines) {
        const QString text = tk::visibleText(line);
        for (const Piece &piece : typesetter.split(text)) {
            // Continuation rows count as rows: they may go on to the next page.
            if (row == grid.perPage) {
                typesetter.flush();
                // A target that stopped taking the document ends the layout too.
                if (!writer.newPage() || checked.failed())
                    notBuilt();
                row = 0;
            }
            typesetter.addPiece(text, piece, row++);
        }
    }
    typesetter.flush();
    // Ending the painter writes the PDF's tail; a document cut short is no document.
    if (!painter.end() || checked.failed())
        notBuilt();
}

} // namespace printing
