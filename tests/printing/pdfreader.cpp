/*
 * Turns a PDF into text and measurements for tests by running external tools and parsing what they
 * print: pdftotext for page text, word boxes and rows, pdfinfo for page count and size, pdffonts
 * for fonts, qpdf for a structure check and a plain rewrite, and pdfminer through Python.
 * textLayer reads the plain rewrite itself, following the catalog to the pages, each page's fonts
 * and their ToUnicode maps, and decoding the text operators of one content stream a page. A tool
 * failure is reported through QTest::qFail, which marks the test failed without leaving the
 * helper, so callers go on with empty or partial results. toFile keeps every temporary PDF it
 * writes alive for the rest of the run, so paths handed to the other helpers stay valid.
 */
#include "pdfreader.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace pdfreader {

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that runs past two minutes, crashes or exits non-zero fails the test with its command
    // line and standard error, and the caller gets empty output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 %2 failed: %3")
                                    .arg(program, arguments.join(QLatin1Char(' ')),
                                         QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

// Collapses blank runs inside each row and drops blank rows at the top and bottom, so {"", "  a
// b ", ""} becomes {"a b"}; blank rows in between stay.
QStringList trimmedPage(const QStringList &rows)
{
    QStringList page;
    for (const QString &row : rows)
        page.append(row.simplified());
    while (!page.isEmpty() && page.first().isEmpty())
        page.removeFirst();
    while (!page.isEmpty() && page.last().isEmpty())
        page.removeLast();
    return page;
}

QString infoField(const QString &pdfPath, const QString &field)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath}));
    // The field name goes into the pattern unescaped; with no match the capture is an empty
    // string, so pageCount then gives 0.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

} // namespace

QList<QStringList> pages(const QString &pdfPath)
{
    const QString text = QString::fromUtf8(run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
    // pdftotext ends each page with a form feed, so splitting leaves one empty chunk after the
    // last page.
    QStringList chunks = text.split(QLatin1Char('\f'));
    if (!chunks.isEmpty() && chunks.last().trimmed().isEmpty())
        chunks.removeLast(); // after the last page's form feed
    QList<QStringList> result;
    for (const QString &chunk : chunks)
        result.append(trimmedPage(chunk.split(QLatin1Char('\n'))));
    return result;
}

// Splits the expected lines into pages and trims each as pages() does, so the two compare
// directly: 5 lines at 2 a page give pages of 2, 2 and 1 lines.
QList<QStringList> expectedPages(const QStringList &lines, int linesPerPage)
{
    QList<QStringList> result;
    // A step below 1 would never advance the loop below.
    if (linesPerPage < 1) {
        QTest::qFail("no line fits on a page", __FILE__, __LINE__);
        return result;
    }
    for (qsizetype at = 0; at < lines.size(); at += linesPerPage)
        result.append(trimmedPage(lines.mid(at, linesPerPage)));
    // An empty listing expects one empty page rather than none.
    if (result.isEmpty())
        result.append(QStringList());
    return result;
}

int pageCount(const QString &pdfPath)
{
    return infoField(pdfPath, QStringLiteral("Pages")).toInt();
}

QSizeF pageSize(const QString &pdfPath)
{
    // "595 x 842 pts (A4)"
    const QStringList parts = infoField(pdfPath, QStringLiteral("Page size")).split(QLatin1Char(' '));
    // Fewer than three parts, as when pdfinfo prints no such field, gives an empty size.
    if (parts.size() < 3)
        return {};
    return QSizeF(parts[0].toDouble(), parts[2].toDouble());
}

QStringList fontNames(const QString &pdfPath)
{
    const QStringList rows
        = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdfPath})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (qsizetype i = 2; i < rows.size(); ++i) // after the heading and its rule
        names.append(rows[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
    return names;
}

QList<Font> fonts(const QString &pdfPath)
{
    const QStringList rows
        = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdfPath})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<Font> result;
    for (qsizetype i = 2; i < rows.size(); ++i) {
        // name, type (may hold blanks), encoding, emb, sub, uni, object, generation
        const QStringList f = rows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Fields are counted from the end because the type may span several words: for F1 CID
        // TrueType Identity-H yes yes no 12 0, n is 9 and fields 4, 5 and 6 give embedded, subset
        // and Unicode.
        if (f.size() < 7)
            continue;
        const qsizetype n = f.size();
        result.append(Font{f[0], f[n - 5] == u"yes", f[n - 4] == u"yes", f[n - 3] == u"yes"});
    }
    return result;
}

bool checked(const QString &pdfPath)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfPath});
    if (qpdf.waitForFinished(120000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0)
        return true;
    // Only the standard output channel is read into the failure message.
    QTest::qFail(qPrintable(QStringLiteral("qpdf --check %1: %2").arg(pdfPath, QString::fromUtf8(qpdf.readAll()))),
                 __FILE__, __LINE__);
    return false;
}

namespace {

// The PDF's objects by number, as qpdf writes them plainly (--qdf: streams
// uncompressed, no object streams): the dictionary and, for a stream, its data.
struct PlainObject
{
    // The text between the object header and the stream keyword, closing >> included; the whole
    // body for an object without a stream.
    QByteArray dictionary;
    // The stream bytes without the newline before endstream; empty for objects without a stream.
    QByteArray data;
};

QHash<int, PlainObject> plainObjects(const QString &pdfPath)
{
    // The rewrite goes to a temporary file that is removed when plain goes out of scope.
    QTemporaryFile plain(QDir::tempPath() + QStringLiteral("/tabulino-qdf-XXXXXX.pdf"));
    plain.open();
    run(QStringLiteral("qpdf"),
        {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), QStringLiteral("--normalize-content=n"),
         pdfPath, plain.fileName()});
    const QByteArray file = plain.readAll();
    QHash<int, PlainObject> objects;
    // Only generation-0 objects are found, each header at the start of a line.
    static const QRegularExpression start(QStringLiteral("(?m)^(\\d+) 0 obj\n"));
    // Latin-1 maps byte for byte, so match offsets in the string are also offsets in file.
    for (auto m = start.globalMatch(QString::fromLatin1(file)); m.hasNext();) {
        const auto match = m.next();
        const qsizetype from = match.capturedEnd();
        const qsizetype end = file.indexOf("\nendobj", from);
        const QByteArray body = file.mid(from, end - from);
        // The searched marker is ten bytes long: the dictionary keeps its two closing characters
        // and the data starts right after the newline following stream.
        const qsizetype stream = body.indexOf(">>\nstream\n");
        PlainObject object;
        if (stream < 0) {
            object.dictionary = body;
        } else {
            object.dictionary = body.left(stream + 2);
            object.data = body.mid(stream + 10);
            // Searching from the end leaves any earlier occurrence of the word inside the data.
            const qsizetype dataEnd = object.data.lastIndexOf("endstream");
            object.data.truncate(dataEnd);
            if (object.data.endsWith('\n'))
                object.data.chop(1);
        }
        objects.insert(match.captured(1).toInt(), object);
    }
    return objects;
}

// The number of the object `key` refers to in a dictionary ("/Key 12 0 R").
int reference(const QByteArray &dictionary, const char *key)
{
    // Only generation-0 references match; a missing key gives 0, which is no object number, so
    // objects.value(0) yields an empty PlainObject.
    const QRegularExpression pattern(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    const auto match = pattern.match(QString::fromLatin1(dictionary));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString utf16FromHex(QByteArrayView hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    QString text;
    // Big-endian byte pairs become UTF-16 code units, so 0041 gives A; an odd trailing byte is
    // dropped and a surrogate pair stays two units.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return text;
}

// A ToUnicode map: code to text.
QHash<quint32, QString> characterMap(const QByteArray &cmap)
{
    QHash<quint32, QString> map;
    // Each bfchar entry is a hex source code and hex replacement text; only bfchar sections are
    // read.
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]*)>"));
    qsizetype at = 0;
    while ((at = cmap.indexOf("beginbfchar", at)) >= 0) {
        const qsizetype end = cmap.indexOf("endbfchar", at);
        for (auto m = pair.globalMatch(QString::fromLatin1(cmap.mid(at, end - at))); m.hasNext();) {
            const auto match = m.next();
            // An empty destination maps the code to an empty string.
            map.insert(match.captured(1).toUInt(nullptr, 16), utf16FromHex(match.captured(2).toLatin1()));
        }
        // Resuming at endbfchar lets the search find the next section.
        at = end;
    }
    return map;
}

} // namespace

QList<QStringList> textLayer(const QString &pdfPath)
{
    const QHash<int, PlainObject> objects = plainObjects(pdfPath);
    // The page tree, in order.
    int root = 0;
    // The catalog's /Pages entry gives the page tree root, whose /Kids list is taken as the pages
    // in order.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        if (it->dictionary.contains("/Type /Catalog"))
            root = reference(it->dictionary, "Pages");
    const QByteArray kids = objects.value(root).dictionary;
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    // From /Kids up to the closing bracket, so each N 0 R inside is one page.
    const QByteArray kidList
        = kids.mid(kids.indexOf("/Kids"), kids.indexOf(']', kids.indexOf("/Kids")) - kids.indexOf("/Kids"));
    QList<QStringList> pages;
    // Tokens are dictionary brackets, hex strings, names, array brackets, numbers and operator
    // words; blanks between them are skipped.
    static const QRegularExpression token(
        QStringLiteral("<<|>>|<[0-9A-Fa-f\\s]*>|/[^\\s/<>\\[\\]()]+|\\[|\\]|[-+.0-9]+|[A-Za-z'\"*]+"));
    for (auto k = ref.globalMatch(QString::fromLatin1(kidList)); k.hasNext();) {
        const QByteArray page = objects.value(k.next().captured(1).toInt()).dictionary;
        // Fonts by resource name.
        QByteArray resources = page.mid(page.indexOf("/Resources"));
        // Resources may be inline, starting at /Resources in the page, or a referenced object that
        // replaces that text.
        if (const int id = reference(page, "Resources"))
            resources = objects.value(id).dictionary;
        QHash<QString, QHash<quint32, QString>> maps;
        // Only resource names of F followed by digits count as fonts; each maps to its font's
        // ToUnicode codes, empty when it has none.
        static const QRegularExpression fontEntry(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
        for (auto f = fontEntry.globalMatch(QString::fromLatin1(resources)); f.hasNext();) {
            const auto match = f.next();
            const PlainObject font = objects.value(match.captured(2).toInt());
            maps.insert(match.captured(1), characterMap(objects.value(reference(font.dictionary, "ToUnicode")).data));
        }
        QByteArray content;
        // References are looked for only in the 200 characters after /Contents.
        for (auto c = ref.globalMatch(QString::fromLatin1(page.mid(page.indexOf("/Contents")).left(200)));
             c.hasNext();) {
            content += objects.value(c.next().captured(1).toInt()).data + '\n';
            break; // one content stream a page
        }
        QStringList rows;
        QString row;
        QString font;
        QString lastY;
        bool inRow = false;
        int spans = 0; // depth of marked content with /ActualText
        // Whether each open marked span began inside a text object: a span and a text
        // object must nest, never overlap (BDC BT EMC ET is not a valid page).
        std::vector<bool> marked;
        bool inText = false;
        bool overlap = false;
        QString pendingSpan; // a span's text, for the row of its first position
        QStringList operands;
        for (auto t = token.globalMatch(QString::fromLatin1(content)); t.hasNext();) {
            const QString tok = t.next().captured();
            // An operator consumes the operands collected since the previous one, which are
            // cleared after it.
            if (tok.front().isLetter() || tok == u"'" || tok == u"\"") {
                if (tok == u"BT" || tok == u"ET") {
                    const bool opens = tok == u"BT";
                    // BT inside a text object, ET outside one, or ET while the innermost span
                    // began inside the text all break nesting.
                    if (inText == opens || (!opens && !marked.empty() && marked.back()))
                        overlap = true;
                    inText = opens;
                } else if (tok == u"BMC") {
                    // A BMC span carries no ActualText but still has to nest with text objects.
                    marked.push_back(inText);
                } else if (tok == u"Tf" && operands.size() >= 2) {
                    font = operands[operands.size() - 2].mid(1);
                } else if (tok == u"Tm" && operands.size() >= 6) {
                    // The last Tm operand is the vertical position; a value differing as text from
                    // the previous one closes the row.
                    const QString y = operands[operands.size() - 1];
                    if (inRow && y != lastY) {
                        rows.append(row);
                        row.clear();
                    }
                    lastY = y;
                    inRow = true;
                    // A span's replacement text lands at the first position set after its BDC.
                    row += pendingSpan;
                    pendingSpan.clear();
                } else if ((tok == u"Tj" || tok == u"TJ") && spans == 0) {
                    for (const QString &o : std::as_const(operands)) {
                        if (!o.startsWith(u'<'))
                            continue;
                        // Hex strings are read as two-byte codes, four digits at a time:
                        // <00410042> gives 0x41 and 0x42, and a code missing from the current
                        // font's map becomes U+FFFD.
                        const QString hex = o.mid(1, o.size() - 2).simplified().remove(u' ');
                        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                            const quint32 code = hex.mid(i, 4).toUInt(nullptr, 16);
                            row += maps.value(font).value(code, QStringLiteral("\uFFFD"));
                        }
                    }
                } else if (tok == u"BDC") {
                    marked.push_back(inText);
                    const qsizetype at = operands.indexOf(QStringLiteral("/ActualText"));
                    if (at >= 0 && at + 1 < operands.size()) {
                        // Only the outermost span's text is kept; nested spans only deepen the
                        // count.
                        if (spans == 0)
                            pendingSpan = utf16FromHex(operands[at + 1].mid(1, operands[at + 1].size() - 2).toLatin1())
                                              .mid(1); // after the byte order mark
                        ++spans;
                    } else if (spans > 0) {
                        ++spans;
                    }
                } else if (tok == u"EMC") {
                    // For BDC BT EMC ET, BDC records false, BT sets inText, and EMC finds false
                    // against true and flags the overlap.
                    if (marked.empty() || marked.back() != inText)
                        overlap = true;
                    if (!marked.empty())
                        marked.pop_back();
                    if (spans > 0)
                        --spans;
                }
                operands.clear();
            } else {
                operands.append(tok);
            }
        }
        // An overlap, or a span or text object left open on any page, discards the whole
        // document's result.
        if (overlap || !marked.empty() || inText) {
            qWarning("%s: marked content and text objects overlap", qPrintable(pdfPath));
            return {};
        }
        // The last row has no later Tm to close it.
        if (inRow)
            rows.append(row);
        pages.append(rows);
    }
    return pages;
}

// Blank lines and lines holding only a form feed are left out, so page breaks do not show.
QStringList minedLines(const QString &pdfPath)
{
    // The system's Python, where python3-pdfminer installs.
    const QByteArray text = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys; from pdfminer.high_level import extract_text; "
                                                "from pdfminer.layout import LAParams; "
                                                "sys.stdout.buffer.write(extract_text(sys.argv[1], "
                                                "laparams=LAParams(boxes_flow=None)).encode('utf-8'))"),
                                 pdfPath});
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (!line.isEmpty() && line != u"\f")
            lines.append(line);
    return lines;
}

QList<Word> words(const QString &pdfPath)
{
    QXmlStreamReader xml(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
    QList<Word> result;
    // Pages count from 0: the counter rises at each page element before its words are read.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            Word word;
            word.page = page;
            word.box
                = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble()),
                         QPointF(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()));
            // readElementText also consumes the word's end tag, so the next readNext starts after
            // it.
            word.text = xml.readElementText();
            result.append(word);
        }
    }
    if (xml.hasError())
        QTest::qFail(qPrintable(QStringLiteral("pdftotext -bbox: ") + xml.errorString()), __FILE__, __LINE__);
    return result;
}

QList<Row> rows(const QString &pdfPath)
{
    // In the reader's own order, which keeps a combining mark after its letter.
    const QList<Word> all = words(pdfPath);
    QList<Row> result;
    QList<Word> row;
    // Joins the buffered words into one Row and empties the buffer; with no words it adds nothing,
    // so the call after the loop adds no empty row.
    const auto close = [&] {
        if (row.isEmpty())
            return;
        Row r;
        r.page = row.first().page;
        for (const Word &w : std::as_const(row)) {
            // The reader makes a word of a combining mark too: only a gap is a blank.
            if (!r.text.isEmpty() && w.box.left() - r.box.right() > 0.1 * w.box.height())
                r.text += QLatin1Char(' ');
            r.text += w.text;
            r.box = r.box.isNull() ? w.box : r.box.united(w.box);
        }
        result.append(r);
        row.clear();
    };
    for (const Word &w : std::as_const(all)) {
        // A word starts a new row when it is on another page or its vertical center lies outside
        // the first word's box.
        if (!row.isEmpty()
            && (w.page != row.first().page || w.box.center().y() > row.first().box.bottom()
                || w.box.center().y() < row.first().box.top()))
            close();
        row.append(w);
    }
    close();
    return result;
}

QString toFile(const QByteArray &pdf)
{
    // A QTemporaryFile deletes its file when destroyed, so each one is kept here until the program
    // ends and the returned path stays readable.
    static std::vector<std::unique_ptr<QTemporaryFile>> files;
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tabulino-test-XXXXXX.pdf"));
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush()) {
        QTest::qFail("cannot write a temporary PDF", __FILE__, __LINE__);
        return {};
    }
    const QString path = file->fileName();
    files.push_back(std::move(file));
    return path;
}

} // namespace pdfreader
