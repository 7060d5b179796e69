#include "printing/pdflayout.h"

#include "printing/printdocument.h"

#include "toolkit/failure.h"
#include "toolkit/fonts.h"
#include "toolkit/names.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <cmath>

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
    return grid;
}

// Draws lines on the painter's pages. Lines made only of characters that the
// document font has (Latin, as in nearly every file name) take their glyphs and
// advances from a table built once and are drawn a page at a time: shaping each
// of 32767 lines costs as much again as writing the whole PDF. Anything else
// goes through QTextLayout for shaping and fallback fonts.
class Typesetter
{
public:
    Typesetter(QPainter &painter, const QFont &font, const LineGrid &grid)
        : m_painter(painter), m_font(font), m_grid(grid), m_rawFont(QRawFont::fromFont(font))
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

    void addLine(const QString &text, int row)
    {
        const qreal top = row * m_grid.lineSpacing;
        if (!addPlain(text, top + m_grid.ascent))
            addShaped(text, top);
    }

    // Draws what addLine collected; call before a page ends.
    void flush()
    {
        if (m_pendingGlyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes(m_pendingGlyphs);
        run.setPositions(m_pendingPositions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        m_pendingGlyphs.clear();
        m_pendingPositions.clear();
    }

private:
    static constexpr char16_t TableSize = 0x250; // up to the end of Latin Extended-B

    bool addPlain(const QString &text, qreal baseline)
    {
        for (QChar c : text)
            if (c.unicode() >= TableSize || m_glyphs[c.unicode()] == 0)
                return false;
        const qreal right = m_grid.area.width();
        qreal x = 0;
        for (QChar c : text) {
            const qreal next = x + m_advances[c.unicode()].x();
            if (next > right)
                break;
            m_pendingGlyphs.append(m_glyphs[c.unicode()]);
            // Whole device units (1/1200 inch) keep the page's content short.
            m_pendingPositions.append(QPointF(std::round(x), baseline));
            x = next;
        }
        return true;
    }

    void addShaped(const QString &text, qreal top)
    {
        flush(); // keeps the text in line order for readers that copy it
        QTextLayout layout(text, m_font, m_painter.device());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        // A fallback font may be taller: keep the baseline where the document font has it.
        const QPointF origin(0, top + m_grid.ascent - line.ascent());
        const qreal right = m_grid.area.width();
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (QGlyphRun run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
            QList<quint32> keptGlyphs;
            QList<QPointF> keptPositions;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (positions[i].x() + advances[i].x() > right)
                    continue;
                keptGlyphs.append(glyphs[i]);
                keptPositions.append(positions[i]);
            }
            if (keptGlyphs.isEmpty())
                continue;
            run.setGlyphIndexes(keptGlyphs);
            run.setPositions(keptPositions);
            m_painter.drawGlyphRun(origin, run);
        }
    }

    QPainter &m_painter;
    const QFont m_font;
    const LineGrid m_grid;
    const QRawFont m_rawFont;
    std::array<quint32, TableSize> m_glyphs{};
    std::array<QPointF, TableSize> m_advances{};
    QList<quint32> m_pendingGlyphs;
    QList<QPointF> m_pendingPositions;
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
    QFont font = tk::fontByName(name.trimmed().isEmpty() ? DefaultFamily : name, points);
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

void PdfLayout::render(const PrintDocument &doc, QIODevice &out) const
{
    checkFontSize(doc.fontSize);
    if (!out.isOpen() && !out.open(QIODevice::WriteOnly))
        notBuilt();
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
    Typesetter typesetter(painter, font, grid);
    int row = 0;
    for (const QString &line : doc.lines) {
        if (row == grid.perPage) {
            typesetter.flush();
            if (!writer.newPage())
                notBuilt();
            row = 0;
        }
        typesetter.addLine(tk::visibleText(line), row++);
    }
    typesetter.flush();
    // Ending the painter writes the PDF's tail; a document cut short is no document.
    if (!painter.end() || checked.failed())
        notBuilt();
}

} // namespace printing
