#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a PDF back the way a person would check a printout, through poppler's
// tools, so the tests judge the document and not the code that made it.
// A failing tool records a test failure (QTest::currentTestFailed()).
namespace pdfreader {

// The text of each page, one entry per text row (pdftotext -layout). Runs of
// blanks are folded to one and blank rows at a page's top and bottom dropped:
// the extractor cannot tell those apart.
QList<QStringList> pages(const QString &pdfPath);

// The same folding applied to the lines a document was made of, cut into pages.
QList<QStringList> expectedPages(const QStringList &lines, int linesPerPage);

int pageCount(const QString &pdfPath);
QSizeF pageSize(const QString &pdfPath); // points

// Names of the fonts the PDF uses (pdffonts).
QStringList fontNames(const QString &pdfPath);

// The fonts as pdffonts lists them.
struct Font
{
    QString name;
    bool embedded = false;
    bool subset = false;
    bool toUnicode = false;
};
QList<Font> fonts(const QString &pdfPath);

// Whether qpdf --check finds the PDF sound, without even a warning (records a failure otherwise).
bool checked(const QString &pdfPath);

// The text rows as a strict reader copies them: the characters the fonts' own
// character maps (ToUnicode) give for the codes drawn, or a marked span's
// /ActualText in place of the codes inside it, nothing folded. A row ends where a
// text position moves to another baseline; rows of one page, in the order drawn.
// Nothing (and a warning) when marked spans and text objects overlap.
QList<QStringList> textLayer(const QString &pdfPath);

// The text as Debian's pdfminer reads it (extract_text), a second reader that keeps
// what the character maps say: its lines, empty ones dropped, top to bottom. It
// reads right-to-left text in the order drawn, and ignores /ActualText.
QStringList minedLines(const QString &pdfPath);

struct Word
{
    int page = 0; // from 0
    QRectF box; // points, from the page's top left
    QString text;
};
QList<Word> words(const QString &pdfPath);

// The printed rows: runs of words, in the reader's order, on one page and with their
// middles within the height of the run's first word; one blank where there is a gap
// between two words. Blank rows are not there.
struct Row
{
    int page = 0;
    QRectF box; // from the first word's left to the last word's right
    QString text;
};
QList<Row> rows(const QString &pdfPath);

// Writes pdf into a temporary file that lives as long as the test binary.
QString toFile(const QByteArray &pdf);

} // namespace pdfreader
