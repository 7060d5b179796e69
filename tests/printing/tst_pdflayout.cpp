#include "pdfreader.h"
#include "printing/pdflayout.h"
#include "printserver.h"

#include "core/failure.h"
#include "core/names.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

using printing::PdfLayout;
using printserver::document;
using printserver::fontconfigMatch;
using printserver::Rule;
using printserver::Separator;

namespace {

// Every PDF the tests make must be sound for qpdf, without a warning.
QString rendered(const printing::PrintDocument &doc, const PdfLayout &layout = PdfLayout())
{
    const QString pdf = pdfreader::toFile(layout.render(doc));
    pdfreader::checked(pdf);
    return pdf;
}

// The page as pixels, grey, at 72 dots an inch.
QByteArray picture(const QString &pdf)
{
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), pdf});
    raster.waitForFinished(60000);
    return raster.readAllStandardOutput();
}

QList<pdfreader::Word> wordsOnPage(const QList<pdfreader::Word> &words, int page)
{
    QList<pdfreader::Word> result;
    for (const pdfreader::Word &w : words)
        if (w.page == page)
            result.append(w);
    return result;
}

// The document lines as read back from rows: a row starting at the margin begins a
// line, a row starting further in continues the one before. *indent is how far in
// continuation rows start (-1 if there are none); they must all start there.
QList<QList<pdfreader::Row>> linesOnPaper(const QList<pdfreader::Row> &rows, qreal margin, qreal *indent)
{
    QList<QList<pdfreader::Row>> lines;
    *indent = -1;
    for (const pdfreader::Row &r : rows) {
        const qreal in = r.box.left() - margin;
        if (std::abs(in) < 0.5) {
            lines.append({r});
            continue;
        }
        if (in < 0 || lines.isEmpty() || (*indent >= 0 && std::abs(in - *indent) > 0.5)) {
            QTest::qFail(qPrintable(QStringLiteral("row \"%1\" starts %2 pt in").arg(r.text).arg(in)), __FILE__,
                         __LINE__);
            return {};
        }
        *indent = in;
        lines.last().append(r);
    }
    return lines;
}

// Whether the rows hold line, every character in order: each row is the next part of
// the line; only blanks at the end of a row, which a reader cannot see, are not read
// back. Fills ends with where each row ended in line; returns what went wrong, or "".
QString mismatch(const QString &line, const QList<pdfreader::Row> &rows, QList<qsizetype> *ends = nullptr)
{
    const QString whole = line.normalized(QString::NormalizationForm_C);
    qsizetype at = 0;
    for (const pdfreader::Row &r : rows) {
        const QString part = r.text.normalized(QString::NormalizationForm_C);
        if (part.isEmpty() || !QStringView(whole).sliced(at).startsWith(part))
            return QStringLiteral("row \"%1\" is not what follows \"%2\" in \"%3\"").arg(part, whole.first(at), whole);
        at += part.size();
        while (at < whole.size() && whole[at] == u' ')
            ++at;
        if (ends)
            ends->append(at);
    }
    if (at != whole.size())
        return QStringLiteral("\"%1\" is missing from \"%2\"").arg(whole.sliced(at), whole);
    return {};
}

bool isSeparator(QChar c)
{
    return QStringLiteral(" /\\-_.").contains(c);
}

// A line of `length` characters from words, each followed by the next separator.
QString separatedLine(int length, const QStringList &words, const QString &separators)
{
    QString line;
    for (int i = 0; line.size() < length; ++i)
        line += words[i % words.size()] + separators[i % separators.size()];
    line.truncate(length);
    return line;
}

QString cycled(int length, const QString &alphabet)
{
    QString line;
    for (int i = 0; i < length; ++i)
        line += alphabet[i % alphabet.size()];
    return line;
}

const QString DefaultTitle = QStringLiteral("Dai un titolo alla lista");

// Rows one A4 page holds, worked by hand from the fonts' metrics (their hhea
// tables, in units of 2048 to the em). The page is 842 pt tall (297 mm, in whole
// points); inside the two 15 mm margins (42.52 pt each) 756.96 pt are left.
// Liberation Sans, what "Arial" finds, reaches 1854 up and 434 down, with a line
// gap of 67; Liberation Serif, for "Times New Roman", 1825, 443 and 87. Both space
// their rows 2355/2048 em apart. n rows take n - 1 spacings and one row's height
// (the spacing less the gap), so a page holds floor((756.96 + gap) / spacing):
//   Arial 8 pt:            (756.96 + 0.26) / 9.20   = 82.3
//   Arial 72 pt:           (756.96 + 2.36) / 82.79  = 9.17
//   Arial 99 pt:           (756.96 + 3.24) / 113.84 = 6.68
//   Times New Roman 12 pt: (756.96 + 0.51) / 13.80  = 54.9
constexpr int ArialRows8 = 82;
constexpr int ArialRows72 = 9;
constexpr int ArialRows99 = 6;
constexpr int TimesRows12 = 54;

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("Riga %1").arg(i)); // fits the page even at 99 points
    return lines;
}

} // namespace

class TestPdfLayout : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data();
    void readsBack();
    void textLayer_data();
    void textLayer();
    void titleAsTyped_data();
    void titleAsTyped();
    void directionOfNames_data();
    void directionOfNames();
    void stackedMarksStayInTheirRow();
    void emptyLinesKeepTheirRows_data();
    void emptyLinesKeepTheirRows();
    void pageBreaks_data();
    void pageBreaks();
    void fonts_data();
    void fonts();
    void sizes_data();
    void sizes();
    void longLines_data();
    void longLines();
    void oneCharacterTooLong_data();
    void oneCharacterTooLong();
    void hugeSize_data();
    void hugeSize();
    void breaksAfterSeparators_data();
    void breaksAfterSeparators();
    void geometry_data();
    void geometry();
    void unusableSizes_data();
    void unusableSizes();
    void emptyDocument();
    void deviceThatFails_data();
    void deviceThatFails();
};

namespace {

// A device that takes `room` bytes and refuses the rest, or cannot be opened.
class RefusingDevice : public QIODevice
{
public:
    explicit RefusingDevice(qint64 room, bool opens = true) : m_room(room), m_opens(opens) { }
    bool open(OpenMode mode) override { return m_opens && QIODevice::open(mode); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (size > m_room)
            return -1;
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
    bool m_opens;
};

} // namespace

void TestPdfLayout::readsBack_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    const QStringList folderBlock{
        Separator, QStringLiteral("/home/utente/Documenti"), QString(),
        QString(), QStringLiteral("relazione finale.pdf"),   QStringLiteral("bilancio_2023.xlsx")};
    QTest::newRow("titolo, riga vuota e regola")
        << "Arial" << QStringList{QStringLiteral("Foto delle vacanze"), QString(), Rule}
        << QStringList{QStringLiteral("Foto delle vacanze"), QString(), Rule};
    QTest::newRow("blocco di una cartella") << "Arial" << folderBlock << folderBlock;
    const QStringList accented{QStringLiteral("perché è così.txt"), QStringLiteral("Übersicht €100 ½.ods"),
                               QStringLiteral("naïve – café.md"),   QStringLiteral("Ελληνικά.txt"),
                               QStringLiteral("Кириллица.doc"),     QStringLiteral("ŁódźŘeka.png")};
    QTest::newRow("accenti, simboli e altre scritture") << "Times New Roman" << accented << accented;
    QTest::newRow("caratteri di controllo")
        << "Arial" << QStringList{QStringLiteral("a\tb"),     QStringLiteral("x\x01y"),  QStringLiteral("canc\x7f"),
                                  QStringLiteral("a capo\r"), QStringLiteral("\nprima"), QStringLiteral("cr\r\nlf.txt")}
        << QStringList{QStringLiteral("a␉b"),     QStringLiteral("x␁y"),    QStringLiteral("canc␡"),
                       QStringLiteral("a capo␍"), QStringLiteral("␊prima"), QStringLiteral("cr␍␊lf.txt")};
    QTest::newRow("caratteri invisibili")
        << "Arial"
        << QStringList{QStringLiteral("abc\u202Etxt.exe"),
                       QStringLiteral("abcexe.txt"),
                       QStringLiteral("a\u200Bb.txt"),
                       QStringLiteral("\u2067x\u2069 y\u200F.md"),
                       QStringLiteral("riga\u2028due"),
                       QStringLiteral("abc\u27E8U+202E\u27E9txt.exe"),
                       QStringLiteral("   "),
                       QStringLiteral("a  b"),
                       QStringLiteral("rapporto.txt "),
                       QStringLiteral(" testa.txt")}
        << QStringList{QStringLiteral("abc\u27E8U+202E\u27E9txt.exe"),
                       QStringLiteral("abcexe.txt"),
                       QStringLiteral("a\u27E8U+200B\u27E9b.txt"),
                       QStringLiteral("\u27E8U+2067\u27E9x\u27E8U+2069\u27E9 y\u27E8U+200F\u27E9.md"),
                       QStringLiteral("riga\u27E8U+2028\u27E9due"),
                       QStringLiteral("abc\u27E8U+27E8\u27E9U+202E\u27E9txt.exe"),
                       QStringLiteral("\u2423\u2423\u2423"),
                       QStringLiteral("a\u2423\u2423b"),
                       QStringLiteral("rapporto.txt\u2423"),
                       QStringLiteral("\u2423testa.txt")};
    QTest::newRow("nome del font vuoto") << "" << folderBlock << folderBlock;
    QTest::newRow("nome del font digitato e sconosciuto") << "Carattere Inesistente" << accented << accented;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << folderBlock << folderBlock;
}

void TestPdfLayout::readsBack()
{
    QFETCH(QString, font);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    const QString pdf = rendered(document(lines, font));
    QCOMPARE(pdfreader::pages(pdf), pdfreader::expectedPages(expected, int(expected.size())));
}

void TestPdfLayout::textLayer_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("asTyped");

    QTest::newRow("nome: spazio e spazio non separabile") << QStringLiteral("a\u00A0b c.txt") << false;
    QTest::newRow("titolo: spazio e spazio non separabile") << QStringLiteral("Elenco\u00A0prova lista") << true;
    QTest::newRow("ffi") << QStringLiteral("ufficio affine.txt") << false;
    QTest::newRow("arabo") << QStringLiteral("\u0645\u0644\u0641 \u0644\u0627 \u0639\u0631\u0628\u064A.txt") << false;
    QTest::newRow("ebraico") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt") << false;
    QTest::newRow("CJK") << QStringLiteral("\u6587\u4EF6\u5939 \u65E5\u672C.txt") << false;
    QTest::newRow("segno combinante") << QStringLiteral("Cafe\u0301 e\u0301\u0323.txt") << false;
    QTest::newRow("UTF-8 non valido") << core::nameToText("caf\xE9 \xFF.txt") << false;
    QTest::newRow("greco e cirillico") << QStringLiteral(
        "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u041A\u0438\u0440.doc")
                                       << false;
}

void TestPdfLayout::textLayer()
{
    QFETCH(QString, line);
    QFETCH(bool, asTyped);

    // With a plain title above, whose space may share a glyph with the line's no-break space.
    printing::PrintDocument doc = document({QStringLiteral("Titolo di prova"), line});
    doc.asTyped = {true, asTyped};
    const QString pdf = rendered(doc);
    const QString printed = asTyped ? line : core::visibleText(line);
    const QList<QStringList> pages = pdfreader::textLayer(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0], (QStringList{QStringLiteral("Titolo di prova"), printed}));
    // pdfminer agrees, where the drawing order is the reading order; it may cut a row
    // where marks move the pen, so its lines are joined.
    const bool rightToLeft = std::any_of(printed.cbegin(), printed.cend(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (!rightToLeft)
        QCOMPARE(pdfreader::minedLines(pdf).join(QString()), QStringLiteral("Titolo di prova") + printed);
}

void TestPdfLayout::titleAsTyped_data()
{
    QTest::addColumn<QString>("title");

    QTest::newRow("segni dei caratteri invisibili") << QStringLiteral("Elenco \u27E8A\u27E9 2026");
    QTest::newRow("segni degli spazi e dei controlli") << QStringLiteral("\u2423 \u2401 \uFFFD41");
    QTest::newRow("tre spazi") << QStringLiteral("   ");
    QTest::newRow("spazi doppi e in coda") << QStringLiteral("a  b ");
    QTest::newRow("spazio non separabile in testa") << QStringLiteral("\u00A0Lista");
    QTest::newRow("codice scritto a mano") << QStringLiteral("\u27E8U+202E\u27E9");
}

void TestPdfLayout::titleAsTyped()
{
    QFETCH(QString, title);

    const printing::PrintDocument doc = printing::makeDocument(printing::PrintSettings{"Arial", "8", title}, {});
    const QList<QStringList> pages = pdfreader::textLayer(rendered(doc));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0], (QStringList{title, Rule}));
}

void TestPdfLayout::directionOfNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other");

    QTest::newRow("ebraico prima o dopo l'estensione")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt") << QStringLiteral("txt.\u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("arabo prima o dopo l'estensione")
        << QStringLiteral("\u0645\u0644\u0641.txt") << QStringLiteral("txt.\u0645\u0644\u0641");
}

void TestPdfLayout::directionOfNames()
{
    QFETCH(QString, name);
    QFETCH(QString, other);

    // Each name is laid out left to right as its base direction: the two read as written
    // and look different on paper.
    const QString one = rendered(document({name}));
    const QString two = rendered(document({other}));
    QCOMPARE(pdfreader::textLayer(one), QList<QStringList>{{core::visibleText(name)}});
    QCOMPARE(pdfreader::textLayer(two), QList<QStringList>{{core::visibleText(other)}});
    const QByteArray first = picture(one);
    QVERIFY(!first.isEmpty());
    QVERIFY(first != picture(two));
}

void TestPdfLayout::stackedMarksStayInTheirRow()
{
    // Marks stacked on one letter (DejaVu Sans stacks them) reach far above it: the row is cut at its band, so
    // the rows above print as they do without it.
    const QString stacked = QStringLiteral("W") + QString(20, u'\u0301') + QStringLiteral(".txt");
    const QStringList above{QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre")};
    const QByteArray plain
        = picture(rendered(document(above + QStringList{QStringLiteral("W.txt")}, QStringLiteral("DejaVu Sans"))));
    const QByteArray marked = picture(rendered(document(above + QStringList{stacked}, QStringLiteral("DejaVu Sans"))));
    QVERIFY(!plain.isEmpty());
    QCOMPARE(plain.size(), marked.size());
    // The rows above end where the name's row starts: compare the page down to it.
    const QList<pdfreader::Row> rows = pdfreader::rows(
        rendered(document(above + QStringList{QStringLiteral("W.txt")}, QStringLiteral("DejaVu Sans"))));
    QCOMPARE(rows.size(), 4);
    const qsizetype header = plain.indexOf('\n', plain.indexOf('\n', plain.indexOf('\n') + 1) + 1) + 1;
    const qsizetype width = pdfreader::pageSize(rendered(document({}))).width();
    const qsizetype upTo = header + width * qsizetype(std::floor(rows[3].box.top() - 1));
    QVERIFY(plain.left(upTo) == marked.left(upTo));
}

void TestPdfLayout::emptyLinesKeepTheirRows_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("row");

    QTest::newRow("titolo vuoto") << QStringList{QString(), QString(), Rule} << Rule << 2;
    QTest::newRow("cinque righe vuote in cima")
        << QStringList{QString(), QString(), QString(), QString(), QString(), QStringLiteral("X")} << "X" << 5;
    QTest::newRow("righe vuote in mezzo")
        << QStringList{QStringLiteral("A"), QString(), QString(), QStringLiteral("B")} << "B" << 3;
    QTest::newRow("riga di soli spazi") << QStringList{QStringLiteral("A"), QStringLiteral("   "), QStringLiteral("C")}
                                        << "C" << 2;
}

void TestPdfLayout::emptyLinesKeepTheirRows()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, word);
    QFETCH(int, row);

    const QList<pdfreader::Word> reference = pdfreader::words(rendered(document({"R0", "R1"})));
    QCOMPARE(reference.size(), 2);
    const qreal top = reference[0].box.top();
    const qreal pitch = reference[1].box.top() - top;
    QVERIFY(pitch > 0);

    const QList<pdfreader::Word> words = pdfreader::words(rendered(document(lines)));
    const auto found
        = std::find_if(words.cbegin(), words.cend(), [&](const pdfreader::Word &w) { return w.text == word; });
    QVERIFY(found != words.cend());
    QVERIFY2(
        std::abs(found->box.top() - (top + row * pitch)) < 0.05,
        qPrintable(QStringLiteral("at %1, row %2 is at %3").arg(found->box.top()).arg(row).arg(top + row * pitch)));
}

void TestPdfLayout::pageBreaks_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perPage");

    QTest::newRow("una riga") << "Arial" << 8.0f << 1 << ArialRows8;
    QTest::newRow("pagina appena piena") << "Arial" << 8.0f << ArialRows8 << ArialRows8;
    QTest::newRow("una riga in più") << "Arial" << 8.0f << ArialRows8 + 1 << ArialRows8;
    QTest::newRow("tre pagine meno una riga") << "Arial" << 8.0f << 3 * ArialRows8 - 1 << ArialRows8;
    QTest::newRow("Times New Roman 12") << "Times New Roman" << 12.0f << 2 * TimesRows12 + 1 << TimesRows12;
    QTest::newRow("99 punti") << "Arial" << 99.0f << 2 * ArialRows99 + 1 << ArialRows99;
}

void TestPdfLayout::pageBreaks()
{
    QFETCH(QString, font);
    QFETCH(float, size);
    QFETCH(int, count);
    QFETCH(int, perPage);

    QCOMPARE(PdfLayout().linesPerPage(font, size), perPage);
    const QStringList lines = numberedLines(count);
    const QString pdf = rendered(document(lines, font, size));

    QCOMPARE(pdfreader::pageCount(pdf), (count + perPage - 1) / perPage);
    QCOMPARE(pdfreader::pages(pdf), pdfreader::expectedPages(lines, perPage));

    // A page is broken only when it is full: one more row would cross the bottom margin.
    const QList<pdfreader::Word> words = pdfreader::words(pdf);
    const QList<pdfreader::Word> first = wordsOnPage(words, 0);
    if (count < 2)
        return;
    const qreal pitch = first.last().box.top() - first.first().box.top();
    QVERIFY(pitch > 0);
    const qreal rows = qMin(count, perPage) - 1;
    const qreal linePitch = pitch / rows;
    const qreal bottom = pdfreader::pageSize(pdf).height() - PdfLayout::MarginPoints;
    qreal lowest = 0;
    for (const pdfreader::Word &w : first)
        lowest = qMax(lowest, w.box.bottom());
    QVERIFY2(lowest <= bottom + 0.5,
             qPrintable(QStringLiteral("text reaches %1, margin at %2").arg(lowest).arg(bottom)));
    if (count > perPage)
        QVERIFY2(lowest + linePitch > bottom, qPrintable(QStringLiteral("room left: %1").arg(bottom - lowest)));
}

void TestPdfLayout::fonts_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("embedded");

    QTest::newRow("Arial") << "Arial"
                           << "LiberationSans";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "LiberationSerif";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << fontconfigMatch(QStringLiteral("%{postscriptname}"),
                                                      QStringLiteral("sans-serif"));
    QTest::newRow("nessun nome") << ""
                                 << "LiberationSans";
    QTest::newRow("solo spazi") << "  "
                                << "LiberationSans";
    QTest::newRow("nome sconosciuto") << "Carattere Inesistente"
                                      << fontconfigMatch(QStringLiteral("%{postscriptname}"),
                                                         QStringLiteral("sans-serif"));
}

void TestPdfLayout::fonts()
{
    QFETCH(QString, font);
    QFETCH(QString, embedded);

    const QString pdf = rendered(document({QStringLiteral("Elenco"), Rule, QStringLiteral("a\tb \u6587\u4EF6")}, font));
    const QList<pdfreader::Font> fonts = pdfreader::fonts(pdf);
    QVERIFY2(fonts.size() > 1, "no fallback font in the PDF");
    // Every font is a subset, embedded, its codes mapped back to characters; a subset's
    // name is six capitals and "+" before the font's own.
    static const QRegularExpression subsetName(QStringLiteral("^[A-Z]{6}\\+(.+)$"));
    QStringList names;
    for (const pdfreader::Font &f : fonts) {
        QVERIFY2(f.embedded && f.subset && f.toUnicode, qPrintable(f.name));
        const QRegularExpressionMatch match = subsetName.match(f.name);
        QVERIFY2(match.hasMatch(), qPrintable(f.name));
        names.append(match.captured(1));
    }
    // The control picture and the CJK come from fallback fonts; everything else is in the one font.
    QCOMPARE(names.first(), embedded);
    QCOMPARE(pdfreader::fonts(rendered(document({QStringLiteral("Elenco"), Rule}, font))).size(), 1);
}

void TestPdfLayout::sizes_data()
{
    QTest::addColumn<float>("size");

    QTest::newRow("6") << 6.0f;
    QTest::newRow("8") << 8.0f;
    QTest::newRow("8,25") << 8.25f;
    QTest::newRow("12") << 12.0f;
    QTest::newRow("36") << 36.0f;
}

void TestPdfLayout::sizes()
{
    QFETCH(float, size);

    // Liberation Sans spans 1.117 em from descender to ascender.
    const QList<pdfreader::Word> words
        = pdfreader::words(rendered(document({QStringLiteral("Misura")}, "Arial", size)));
    QCOMPARE(words.size(), 1);
    const qreal em = words[0].box.height() / 1.117;
    QVERIFY2(std::abs(em - size) < 0.005 * size + 0.01, qPrintable(QStringLiteral("printed at %1 points").arg(em)));
}

void TestPdfLayout::longLines_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<float>("size");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("wrapped"); // those of lines that need more than one row
    QTest::addColumn<int>("perPage");

    const QString ascii = cycled(255, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    const QString twoBytes(127, u'\u00E8');
    const QString path = QStringLiteral("/home/utente/")
        + separatedLine(278,
                        {QStringLiteral("Documenti"), QStringLiteral("Archivio fotografico"), QStringLiteral("2023"),
                         QStringLiteral("vacanze_estive-al.mare")},
                        QStringLiteral("/"));
    const QString words
        = separatedLine(255,
                        {QStringLiteral("Relazione"), QStringLiteral("finale"), QStringLiteral("progetto"),
                         QStringLiteral("v2"), QStringLiteral("definitiva")},
                        QStringLiteral(" _.-"));
    const QString combining = QStringLiteral("e\u0301").repeated(150);
    // A separator carrying a mark: no row may end between the two.
    const QString markedSeparators = QStringLiteral("abc.\u0301").repeated(75);
    QVERIFY(ascii.size() == 255 && ascii.toUtf8().size() == 255);
    QVERIFY(twoBytes.toUtf8().size() == 254);
    QVERIFY(path.size() == 291);

    const QString shortName = QStringLiteral("gamma 9.txt");
    const QString shortest = QStringLiteral("fine.txt");
    const struct
    {
        const char *name;
        QString line;
    } longOnes[] = {
        {"255 caratteri ASCII", ascii},      {"127 caratteri di due byte", twoBytes},
        {"percorso di 291 caratteri", path}, {"255 caratteri con spazi e separatori", words},
        {"accenti combinanti", combining},   {"separatori con accento", markedSeparators},
    };
    const struct
    {
        float size;
        int perPage;
    } arialSizes[] = {{8.0f, ArialRows8}, {72.0f, ArialRows72}, {99.0f, ArialRows99}};
    for (const auto [size, perPage] : arialSizes) {
        for (const auto &l : longOnes) {
            QStringList wrapped{l.line};
            if (size >= 72)
                wrapped.append(DefaultTitle);
            if (size >= 99)
                wrapped.append(shortName);
            QTest::addRow("%s, %g punti", l.name, double(size))
                << "Arial" << size << QStringList{DefaultTitle, l.line, shortName, shortest} << wrapped << perPage;
        }
    }
    QTest::newRow("Times New Roman 12, tre nomi lunghi di fila")
        << "Times New Roman" << 12.0f << QStringList{DefaultTitle, ascii, path, words, shortest}
        << QStringList{ascii, path, words} << TimesRows12;
    QTest::newRow("99 punti, più pagine di righe lunghe")
        << "Arial" << 99.0f << QStringList{DefaultTitle, ascii, path, twoBytes, shortest}
        << QStringList{DefaultTitle, ascii, path, twoBytes} << ArialRows99;
}

void TestPdfLayout::longLines()
{
    QFETCH(QString, font);
    QFETCH(float, size);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, wrapped);
    QFETCH(int, perPage);

    // The row grid, from two short lines at the same size.
    const QList<pdfreader::Row> reference = pdfreader::rows(rendered(document({"R0", "R1"}, font, size)));
    QCOMPARE(reference.size(), 2);
    const qreal top = reference[0].box.top();
    const qreal pitch = reference[1].box.top() - top;
    const qreal rowHeight = reference[0].box.height();
    QVERIFY(pitch > 0);

    const QString pdf = rendered(document(lines, font, size));
    const QRectF area = QRectF(QPointF(0, 0), pdfreader::pageSize(pdf))
                            .marginsRemoved(QMarginsF(PdfLayout::MarginPoints, PdfLayout::MarginPoints,
                                                      PdfLayout::MarginPoints, PdfLayout::MarginPoints));
    // Where rows start, as the reader reports it (a fixed half point right of the margin).
    const qreal margin = reference[0].box.left();
    QVERIFY(std::abs(margin - area.left()) < 1);
    const QList<pdfreader::Row> rows = pdfreader::rows(pdf);

    // Every row on the grid, one after the other (the lines here have no empty
    // ones); a new page only when the page is full; nothing beyond the margins.
    int page = 0;
    int slot = 0;
    for (const pdfreader::Row &r : rows) {
        if (slot == perPage) {
            ++page;
            slot = 0;
        }
        QCOMPARE(r.page, page);
        // A fallback font's row is taller: then only its place on the grid counts.
        const qreal slack = std::abs(r.box.height() - rowHeight) < 0.05 ? 0.05 : pitch / 4;
        QVERIFY2(std::abs(r.box.top() - (top + slot * pitch)) < slack,
                 qPrintable(QStringLiteral("\"%1\" at %2, row %3 of page %4 is at %5")
                                .arg(r.text)
                                .arg(r.box.top())
                                .arg(slot)
                                .arg(page)
                                .arg(top + slot * pitch)));
        QVERIFY2(r.box.left() >= area.left() - 0.5 && r.box.right() <= area.right() + 0.5,
                 qPrintable(QStringLiteral("\"%1\" outside the margins").arg(r.text)));
        ++slot;
    }
    QCOMPARE(pdfreader::pageCount(pdf), page + 1);

    qreal indent = -1;
    const QList<QList<pdfreader::Row>> printed = linesOnPaper(rows, margin, &indent);
    QCOMPARE(printed.size(), lines.size());
    // Plainly visible: at least an em.
    if (!wrapped.isEmpty())
        QVERIFY2(indent >= size - 0.5, qPrintable(QStringLiteral("indent of %1 pt").arg(indent)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QList<pdfreader::Row> &own = printed[i];
        QList<qsizetype> ends;
        const QString wrong = mismatch(line, own, &ends);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        if (!wrapped.contains(line)) {
            // A line that fits is printed as before: one row, as it is.
            QCOMPARE(own.size(), 1);
            QCOMPARE(own[0].text, line);
            continue;
        }
        QVERIFY2(own.size() > 1, qPrintable(line));
        const QString whole = line.normalized(QString::NormalizationForm_C);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, whole);
        for (qsizetype r = 0; r < own.size(); ++r) {
            // A grapheme cluster is never split: no row starts with a combining mark or
            // the second half of a surrogate pair.
            const QChar first = own[r].text.front();
            QVERIFY2(first.category() != QChar::Mark_NonSpacing && !first.isLowSurrogate(), qPrintable(own[r].text));
            clusters.setPosition(ends[r]);
            QVERIFY2(clusters.isAtBoundary(), qPrintable(own[r].text));
            // A row broken between two letters is full: the next character did not fit.
            if (r + 1 < own.size() && !isSeparator(whole[ends[r] - 1]))
                QVERIFY2(own[r].box.right() > area.right() - size,
                         qPrintable(QStringLiteral("\"%1\" ends at %2, the margin is at %3")
                                        .arg(own[r].text)
                                        .arg(own[r].box.right())
                                        .arg(area.right())));
        }
    }
}

void TestPdfLayout::oneCharacterTooLong_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<float>("size");
    QTest::addColumn<QChar>("character");

    for (float size : {8.0f, 72.0f, 99.0f}) {
        QTest::addRow("x, %g punti", double(size)) << "Arial" << size << QChar(u'x');
        QTest::addRow("alfa greca, %g punti", double(size)) << "Arial" << size << QChar(u'\u03B1');
    }
    QTest::newRow("W, Times New Roman 12") << "Times New Roman" << 12.0f << QChar(u'W');
}

void TestPdfLayout::oneCharacterTooLong()
{
    QFETCH(QString, font);
    QFETCH(float, size);
    QFETCH(QChar, character);

    // How many fit on a row, read from a line far too long.
    const QList<pdfreader::Row> probe = pdfreader::rows(rendered(document({QString(400, character)}, font, size)));
    QVERIFY(probe.size() > 1);
    // The right margin mirrors the left one as printed (whole points, not 15 mm exactly).
    const qreal right = pdfreader::pageSize(rendered(document({}))).width() - probe[0].box.left();
    const qsizetype fit = probe[0].text.size();
    const qreal advance = probe[0].box.width() / fit;
    QVERIFY2(probe[0].box.right() <= right + 0.5 && probe[0].box.right() + advance > right,
             qPrintable(QStringLiteral("%1 characters end at %2, the margin is at %3")
                            .arg(fit)
                            .arg(probe[0].box.right())
                            .arg(right)));

    const QString fits(fit, character);
    const QList<pdfreader::Row> one = pdfreader::rows(rendered(document({DefaultTitle, fits}, font, size)));
    QVERIFY(!one.isEmpty());
    QCOMPARE(one.last().text, fits);
    QCOMPARE(one.last().box.left(), probe[0].box.left());

    const QString tooLong(fit + 1, character);
    const QList<pdfreader::Row> two
        = pdfreader::rows(rendered(document({tooLong, QStringLiteral("fine")}, font, size)));
    QCOMPARE(two.size(), 3);
    QCOMPARE(two[0].text, fits);
    QCOMPARE(two[1].text, QString(character));
    QCOMPARE(two[0].box.left(), probe[0].box.left());
    QVERIFY(two[1].box.left() > probe[0].box.left() + 1);
    QCOMPARE(two[2].text, QStringLiteral("fine"));
    QCOMPARE(two[2].box.left(), probe[0].box.left());

    // A blank just past the margin ends the full row: the next row starts at the
    // indent, not a blank further in.
    const QList<pdfreader::Row> blank
        = pdfreader::rows(rendered(document({fits + QStringLiteral(" coda")}, font, size)));
    QCOMPARE(blank.size(), 2);
    QCOMPARE(blank[0].text, fits);
    QCOMPARE(blank[1].text, QStringLiteral("coda"));
    QCOMPARE(blank[1].box.left(), two[1].box.left());

    // Two blanks print as marks, which go on over the rows like any other character.
    const QList<pdfreader::Row> marks
        = pdfreader::rows(rendered(document({fits + QStringLiteral("  coda")}, font, size)));
    QCOMPARE(marks.size(), 2);
    const QString wrong = mismatch(fits + QStringLiteral("\u2423\u2423coda"), marks);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(marks[0].box.left(), probe[0].box.left());
    QCOMPARE(marks[1].box.left(), two[1].box.left());
}

void TestPdfLayout::hugeSize_data()
{
    QTest::addColumn<QString>("line");

    // At 500 points a "W" fits a row, but not after the indent.
    QTest::newRow("W") << QStringLiteral("W");
    QTest::newRow("WWW") << QStringLiteral("WWW");
    QTest::newRow("Wi.W") << QStringLiteral("Wi.W");
    QTest::newRow("iiiW") << QStringLiteral("iiiW");
}

void TestPdfLayout::hugeSize()
{
    QFETCH(QString, line);

    // One row a page: every character still comes out, in order, inside the margins.
    const QString pdf = rendered(document({line}, "Arial", 500.0f));
    const QList<pdfreader::Row> rows = pdfreader::rows(pdf);
    const qreal right = pdfreader::pageSize(pdf).width() - PdfLayout::MarginPoints;
    QCOMPARE(pdfreader::pageCount(pdf), rows.size());
    QString joined;
    for (const pdfreader::Row &r : rows) {
        QVERIFY2(r.box.right() <= right + 0.5,
                 qPrintable(QStringLiteral("\"%1\" reaches %2").arg(r.text).arg(r.box.right())));
        joined += r.text;
    }
    QCOMPARE(joined, line);
}

void TestPdfLayout::breaksAfterSeparators_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("line");

    // A separator at least every fourth character, so the last part of every row has one.
    const QStringList words{QStringLiteral("abc"), QStringLiteral("mno"), QStringLiteral("xyz")};
    for (float size : {8.0f, 72.0f}) {
        QTest::addRow("spazi, %g punti", double(size)) << size << separatedLine(255, words, QStringLiteral(" "));
        QTest::addRow("barre, %g punti", double(size)) << size << separatedLine(291, words, QStringLiteral("/"));
        QTest::addRow("barre rovesciate, %g punti", double(size))
            << size << separatedLine(255, words, QStringLiteral("\\"));
        QTest::addRow("trattini, punti e sottolineature, %g punti", double(size))
            << size << separatedLine(255, words, QStringLiteral("-._"));
    }
}

void TestPdfLayout::breaksAfterSeparators()
{
    QFETCH(float, size);
    QFETCH(QString, line);

    const QString pdf = rendered(document({line}, "Arial", size));
    const QRectF area = QRectF(QPointF(0, 0), pdfreader::pageSize(pdf))
                            .marginsRemoved(QMarginsF(PdfLayout::MarginPoints, PdfLayout::MarginPoints,
                                                      PdfLayout::MarginPoints, PdfLayout::MarginPoints));
    const QList<pdfreader::Row> rows = pdfreader::rows(pdf);
    QVERIFY(rows.size() > 2);
    QList<qsizetype> ends;
    const QString wrong = mismatch(line, rows, &ends);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
        QVERIFY2(isSeparator(line[ends[r] - 1]), qPrintable(rows[r].text));
        // Not cut short for it: the row still reaches past the middle of the page.
        QVERIFY2(rows[r].box.right() > area.center().x(), qPrintable(rows[r].text));
    }
}

void TestPdfLayout::geometry_data()
{
    QTest::addColumn<QPageSize>("pageSize");
    QTest::addColumn<QMarginsF>("unprintable");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QMarginsF>("margins");

    const qreal m = 15 * 72 / 25.4;
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << QMarginsF() << QSizeF(595, 842) << QMarginsF(m, m, m, m);
    QTest::newRow("Letter") << QPageSize(QPageSize::Letter) << QMarginsF() << QSizeF(612, 792) << QMarginsF(m, m, m, m);
    QTest::newRow("A5, bordi non stampabili piccoli")
        << QPageSize(QPageSize::A5) << QMarginsF(12, 12, 12, 12) << QSizeF(420, 595) << QMarginsF(m, m, m, m);
    QTest::newRow("A4, bordi non stampabili larghi")
        << QPageSize(QPageSize::A4) << QMarginsF(60, 50, 70, 80) << QSizeF(595, 842) << QMarginsF(60, 50, 70, 80);
}

void TestPdfLayout::geometry()
{
    QFETCH(QPageSize, pageSize);
    QFETCH(QMarginsF, unprintable);
    QFETCH(QSizeF, points);
    QFETCH(QMarginsF, margins);

    const QString latin = QStringLiteral("Cartella con un nome lunghissimo ").repeated(12).chopped(1);
    const QString greek = QStringLiteral("Ελληνικά ονόματα αρχείων ").repeated(12).chopped(1);
    const QStringList lines{QStringLiteral("Prima riga"), latin, greek, QStringLiteral("Ultima riga")};
    const QString pdf = rendered(document(lines), PdfLayout(pageSize, unprintable));

    QCOMPARE(pdfreader::pageSize(pdf), points);
    const QRectF area = QRectF(QPointF(0, 0), points).marginsRemoved(margins);
    const QList<pdfreader::Word> words = pdfreader::words(pdf);
    QVERIFY(!words.isEmpty());
    qreal rightmost = 0;
    for (const pdfreader::Word &w : words) {
        QVERIFY2(w.box.left() >= area.left() - 0.5 && w.box.right() <= area.right() + 0.5
                     && w.box.top() >= area.top() - 0.5 && w.box.bottom() <= area.bottom() + 0.5,
                 qPrintable(QStringLiteral("\"%1\" outside the margins").arg(w.text)));
        rightmost = qMax(rightmost, w.box.right());
    }
    // Long lines go on over more rows inside these margins, each row filled up to
    // about the right one; the short lines stay one row each.
    QVERIFY(rightmost > area.right() - 20);
    QCOMPARE(pdfreader::pageCount(pdf), 1);
    qreal indent = -1;
    const QList<pdfreader::Row> rows = pdfreader::rows(pdf);
    QVERIFY(std::abs(rows.first().box.left() - area.left()) < 1);
    const QList<QList<pdfreader::Row>> printed = linesOnPaper(rows, rows.first().box.left(), &indent);
    QCOMPARE(printed.size(), lines.size());
    QVERIFY(indent > 0);
    for (int i = 0; i < lines.size(); ++i) {
        const QString wrong = mismatch(lines[i], printed[i]);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(printed[i].size() > 1, i == 1 || i == 2);
    }
}

void TestPdfLayout::unusableSizes_data()
{
    QTest::addColumn<float>("size");

    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negativa") << -8.0f;
    QTest::newRow("non un numero") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinita") << std::numeric_limits<float>::infinity();
    QTest::newRow("riga più alta della pagina") << 800.0f;
    QTest::newRow("al limite del programma, più alta della pagina") << 1638.0f;
    QTest::newRow("appena oltre il limite") << 1638.5f;
    QTest::newRow("enorme") << 5000.0f;
}

void TestPdfLayout::unusableSizes()
{
    QFETCH(float, size);

    const PdfLayout layout;
    QVERIFY_THROWS_EXCEPTION(core::Error, layout.render(document({QStringLiteral("Riga")}, "Arial", size)));
    QVERIFY_THROWS_EXCEPTION(core::Error, layout.linesPerPage(QStringLiteral("Arial"), size));
}

void TestPdfLayout::emptyDocument()
{
    const QString pdf = rendered(document({}));
    QCOMPARE(pdfreader::pageCount(pdf), 1);
    QCOMPARE(pdfreader::pages(pdf), QList<QStringList>{QStringList()});
}

void TestPdfLayout::deviceThatFails_data()
{
    QTest::addColumn<double>("room"); // the part of the whole PDF the device takes
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("lines");

    QTest::newRow("non si apre") << 1.0 << false << 3;
    QTest::newRow("nemmeno un byte") << 0.0 << true << 3;
    QTest::newRow("pieno a metà documento") << 0.5 << true << 3;
    QTest::newRow("pieno a metà di tre pagine") << 0.5 << true << 200;
    QTest::newRow("manca l'ultimo byte") << 0.9999 << true << 200;
}

void TestPdfLayout::deviceThatFails()
{
    QFETCH(double, room);
    QFETCH(bool, opens);
    QFETCH(int, lines);
    const printing::PrintDocument doc = document(numberedLines(lines), "Arial", 24.0f);
    QBuffer whole;
    PdfLayout().render(doc, whole);
    QVERIFY(whole.data().startsWith("%PDF"));
    RefusingDevice device(qint64(room * double(whole.data().size())), opens);
    QVERIFY_THROWS_EXCEPTION(core::Error, PdfLayout().render(doc, device));
}

QTEST_MAIN(TestPdfLayout)
#include "tst_pdflayout.moc"
