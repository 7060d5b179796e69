#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QIODevice;

namespace printing {

struct PrintDocument;

// Lays a print document out as a PDF held in memory: every line in the one font
// and size of the document, top to bottom from the top margin, one printed line
// (row) under the other, a new page when the next row would cross the bottom
// margin. A line that fits is one row at the left margin. A line wider than the
// page goes on over as many rows as it needs, never losing a character: the
// continuation rows start a fixed indent in (2 em, at most a quarter of the
// width), and a row ends after a space, "/", "\", "-", "_" or "." in its last
// third if there is one, else after the last grapheme cluster that fits. A row
// too narrow for even one cluster after the indent starts at the margin. Rows
// of one line may run on to the next page. Names are drawn as core::visibleText
// shows them, the document's own lines as they are; a character that no
// installed font has prints as its code point ("⟨U+0928⟩"). Text stays text, in
// subsets of the fonts, and reads back as exactly the characters printed.
class PdfLayout
{
public:
    // Margins on every side, unless the printer cannot print that close to the edge.
    static constexpr qreal MarginPoints = 15.0 * 72.0 / 25.4;
    // The layout's units: 1200 to an inch.
    static constexpr int Resolution = 1200;

    // pageSize is the print service's default media; unprintable (points) is
    // how close to each edge the printer can reach, when it says so.
    explicit PdfLayout(const QPageSize &pageSize = QPageSize(QPageSize::A4), const QMarginsF &unprintable = {});

    // The PDF for doc. Throws core::Error when the size is beyond the program's
    // limit, no line of that size fits on the page, or the PDF cannot be written
    // to the end; no half-built document ever comes back.
    QByteArray render(const PrintDocument &doc) const;
    // The same, written to out (opened for writing here if it is not open yet).
    void render(const PrintDocument &doc, QIODevice &out) const;

    // How many printed rows of this font and size one page holds (throws like
    // render); a line on more than one row takes that many of them.
    int linesPerPage(const QString &fontName, float points) const;

private:
    QPageLayout m_layout;
};

} // namespace printing
