#include "pdfreader.h"
#include "printing/pdflayout.h"
#include "printserver.h"

#include "toolkit/failure.h"

#include <QBuffer>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <limits>

using printing::PdfLayout;
using printserver::document;
using printserver::Rule;
using printserver::Separator;

namespace {

QString rendered(const printing::PrintDocument &doc, const PdfLayout &layout = PdfLayout())
{
    return pdfreader::toFile(layout.render(doc));
}

// What fontconfig itself makes of a name, as PDF font names spell it.
QString fontconfigChoice(const QString &pattern)
{
    QProcess fcMatch;
    fcMatch.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{postscriptname}"), pattern});
    fcMatch.waitForFinished();
    return QString::fromUtf8(fcMatch.readAllStandardOutput()).trimmed();
}

QList<pdfreader::Word> wordsOnPage(const QList<pdfreader::Word> &words, int page)
{
    QList<pdfreader::Word> result;
    for (const pdfreader::Word &w : words)
        if (w.page == page)
            result.append(w);
    return result;
}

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
    void emptyLinesKeepTheirRows_data();
    void emptyLinesKeepTheirRows();
    void pageBreaks_data();
    void pageBreaks();
    void fonts_data();
    void fonts();
    void sizes_data();
    void sizes();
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

    const PdfLayout layout;
    const int perPage = layout.linesPerPage(QStringLiteral("Arial"), 8.0f);
    QTest::newRow("una riga") << "Arial" << 8.0f << 1;
    QTest::newRow("pagina appena piena") << "Arial" << 8.0f << perPage;
    QTest::newRow("una riga in più") << "Arial" << 8.0f << perPage + 1;
    QTest::newRow("tre pagine meno una riga") << "Arial" << 8.0f << 3 * perPage - 1;
    const int timesPerPage = layout.linesPerPage(QStringLiteral("Times New Roman"), 12.0f);
    QTest::newRow("Times New Roman 12") << "Times New Roman" << 12.0f << 2 * timesPerPage + 1;
    const int hugePerPage = layout.linesPerPage(QStringLiteral("Arial"), 99.0f);
    QTest::newRow("99 punti") << "Arial" << 99.0f << 2 * hugePerPage + 1;
}

void TestPdfLayout::pageBreaks()
{
    QFETCH(QString, font);
    QFETCH(float, size);
    QFETCH(int, count);

    const PdfLayout layout;
    const int perPage = layout.linesPerPage(font, size);
    QVERIFY(perPage > 0);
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
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << fontconfigChoice(QStringLiteral("sans-serif"));
    QTest::newRow("nessun nome") << ""
                                 << "LiberationSans";
    QTest::newRow("solo spazi") << "  "
                                << "LiberationSans";
    QTest::newRow("nome sconosciuto") << "Carattere Inesistente" << fontconfigChoice(QStringLiteral("sans-serif"));
}

void TestPdfLayout::fonts()
{
    QFETCH(QString, font);
    QFETCH(QString, embedded);

    const QString pdf = rendered(document({QStringLiteral("Elenco"), Rule, QStringLiteral("a\tb")}, font));
    const QStringList names = pdfreader::fontNames(pdf);
    QVERIFY2(!names.isEmpty(), "no font in the PDF");
    // The control picture may come from a symbol font; everything else is in the one font.
    QCOMPARE(names.first(), embedded);
    QCOMPARE(pdfreader::fontNames(rendered(document({QStringLiteral("Elenco"), Rule}, font))), QStringList{embedded});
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

    const QString latin = QStringLiteral("Cartella con un nome lunghissimo ").repeated(12);
    const QString greek = QStringLiteral("Ελληνικά ονόματα αρχείων ").repeated(12);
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
    // Long lines are cut at the right margin, not wrapped: still four rows, the
    // long ones filled up to the margin and a beginning of their text.
    QVERIFY(rightmost > area.right() - 20);
    const QList<QStringList> pages = pdfreader::pages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].size(), 4);
    QCOMPARE(pages[0][0], lines[0]);
    QCOMPARE(pages[0][3], lines[3]);
    for (int row : {1, 2}) {
        QVERIFY2(lines[row].startsWith(pages[0][row]) && pages[0][row].size() < lines[row].size()
                     && pages[0][row].size() > 40,
                 qPrintable(pages[0][row]));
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
    QVERIFY_THROWS_EXCEPTION(tk::Error, layout.render(document({QStringLiteral("Riga")}, "Arial", size)));
    QVERIFY_THROWS_EXCEPTION(tk::Error, layout.linesPerPage(QStringLiteral("Arial"), size));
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
    QVERIFY_THROWS_EXCEPTION(tk::Error, PdfLayout().render(doc, device));
}

QTEST_MAIN(TestPdfLayout)
#include "tst_pdflayout.moc"
