/*
 * Exercises tk::Printer by installing a fresh Recorder backend before each test, so whatever the
 * printer hands to the print service lands in the test's own list and can be compared. Each test
 * drives the shared Printer instance through FontName, FontSize, Print, EndDoc and KillDoc. The
 * tests expect the following: each EndDoc sends exactly one document, items are split into lines
 * only at CR LF, a missing printer fails the first operation, and killed or refused jobs never
 * leave text behind for the next job.
 */
#include "toolkit/failure.h"
#include "toolkit/printer.h"

#include <QTest>

namespace {

// Records what reaches the print service.
struct Recorder : tk::PrintBackend
{
    // Points at the test's list rather than owning it, because the Recorder itself passes to the
    // Printer in init.
    QList<tk::PrintDocument> *submitted;
    bool ready = true;
    bool refuse = false;
    explicit Recorder(QList<tk::PrintDocument> *s) : submitted(s) { }
    // Lets a test simulate having no default printer by clearing ready.
    void checkReady() override
    {
        if (!ready)
            throw tk::Error(QStringLiteral("Nessuna stampante predefinita."));
    }
    void submit(const tk::PrintDocument &doc) override
    {
        if (refuse)
            throw tk::Error(QStringLiteral("rifiutato"));
        submitted->push_back(doc);
    }
};

} // namespace

class TestPrinter : public QObject
{
    Q_OBJECT
    QList<tk::PrintDocument> submitted;
    Recorder *recorder = nullptr;

private slots:
    // Runs before every test, so the ready and refuse flags never carry over. The raw pointer is
    // taken before the move hands ownership to the Printer.
    void init()
    {
        submitted.clear();
        auto r = std::make_unique<Recorder>(&submitted);
        recorder = r.get();
        tk::Printer::setBackend(std::move(r));
    }
    void lines_data();
    void lines();
    void noPrinterFailsAtFirstOperation();
    void killedDocumentNeverReachesTheService();
    void refusedJobStartsAfreshNextTime();
    void unusableSizes_data();
    void unusableSizes();
};

void TestPrinter::lines_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one item one line") << QStringList{"abc"} << QStringList{"abc"};
    // "Titolo\r\n" splits into "Titolo" and the empty text after the CR LF, and "###" then adds
    // its own line, giving three lines.
    QTest::newRow("title then CR LF") << QStringList{"Titolo\r\n", "###"} << QStringList{"Titolo", "", "###"};
    QTest::newRow("block's CR LF line: two empty lines") << QStringList{"\r\n"} << QStringList{"", ""};
    QTest::newRow("empty item: empty line") << QStringList{""} << QStringList{""};
    QTest::newRow("CR LF inside") << QStringList{"a\r\nb\r\nc"} << QStringList{"a", "b", "c"};
    // Only the CR LF pair breaks a line; a CR or LF on its own stays inside the text.
    QTest::newRow("lone CR or LF does not break") << QStringList{"a\rb\nc"} << QStringList{"a\rb\nc"};
}

void TestPrinter::lines()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, lines);
    tk::Printer &p = tk::Printer::instance();
    p.FontName(QStringLiteral("Arial"));
    p.FontSize(12.0f);
    for (const QString &item : items)
        p.Print(item);
    p.EndDoc();
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].lines, lines);
    QCOMPARE(submitted[0].fontName, QStringLiteral("Arial"));
    QCOMPARE(submitted[0].fontSize, 12.0f);
}

void TestPrinter::noPrinterFailsAtFirstOperation()
{
    recorder->ready = false;
    QVERIFY_THROWS_EXCEPTION(tk::Error, tk::Printer::instance().FontName(QStringLiteral("Arial")));
    QVERIFY(!tk::Printer::instance().documentOpen());
    QVERIFY(submitted.isEmpty());
}

void TestPrinter::killedDocumentNeverReachesTheService()
{
    tk::Printer &p = tk::Printer::instance();
    p.FontName(QString());
    p.Print(QStringLiteral("half a job"));
    // Drops the open half job, so the following FontName starts a new document.
    p.KillDoc();
    p.FontName(QString());
    p.Print(QStringLiteral("next job"));
    p.EndDoc();
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].lines, QStringList{"next job"});
}

void TestPrinter::refusedJobStartsAfreshNextTime()
{
    tk::Printer &p = tk::Printer::instance();
    recorder->refuse = true;
    p.Print(QStringLiteral("refused"));
    // After the service refuses, the next Print must not append to the refused lines.
    QVERIFY_THROWS_EXCEPTION(tk::Error, p.EndDoc());
    recorder->refuse = false;
    p.Print(QStringLiteral("accepted"));
    p.EndDoc();
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].lines, QStringList{"accepted"});
}

void TestPrinter::unusableSizes_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -8.0f;
    QTest::newRow("huge") << 5000.0f;
}

void TestPrinter::unusableSizes()
{
    QFETCH(float, size);
    QVERIFY_THROWS_EXCEPTION(tk::Error, tk::Printer::instance().FontSize(size));
    // Discards any document left open, so the next row starts clean.
    tk::Printer::instance().KillDoc();
}

QTEST_APPLESS_MAIN(TestPrinter)
#include "tst_printer.moc"
