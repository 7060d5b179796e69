// The whole print path from the main window to a real print server: the window's
// handlers, the document, the print module the program loads, the PDF and the
// private CUPS queue that captures it.
#include "fixture.h"
#include "pdfreader.h"
#include "printserver.h"

#include "printing/cupsbackend.h"
#include "printing/cupsloader.h"
#include "ui/app.h"
#include "ui/mainwindow.h"

#include "core/names.h"
#include "toolkit/controls.h"
#include "toolkit/folderviews.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace printserver;

class TestPrintEndToEnd : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::CurrentFolder> folder;
    MainWindow *form = nullptr;
    fixture::MessageBoxes boxes;
    printing::CupsBackend *backend = nullptr; // owned by the window

    // Presses "Stampa", answers Sì and returns the captured PDF ("" if no job came).
    QString print()
    {
        const int before = backend->lastJobId();
        QTest::mouseClick(form->printButton, Qt::LeftButton);
        // Sent off the window's thread: done once the outcome is back on the window's.
        if (!QTest::qWaitFor([&] { return !form->printPending(); }, 60000))
            return QString();
        const int id = backend->lastJobId();
        return id == before ? QString() : waitForJob(id);
    }
    QStringList printedLines(const QString &pdf)
    {
        QStringList all;
        for (const QStringList &page : pdfreader::pages(pdf))
            all += page;
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!captureDir().isEmpty(), "run through ctest: the print server fixture gives the capture folder");
        app::configure(*qApp);
        // The test does not run from the program's folder.
        printing::setCupsModuleDir(QStringLiteral(TABULINO_MODULE_BUILD_DIR));
    }
    void init()
    {
        boxes.shown.clear();
        folder = std::make_unique<fixture::CurrentFolder>(QList<QByteArray>{"b.txt", "a.txt"});
        // The service the program gives its window, kept at hand to know each job's id.
        auto service = std::make_unique<printing::CupsBackend>();
        backend = service.get();
        form = new MainWindow(std::move(service));
        form->load();
        fixture::waitIdle();
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        folder.reset();
    }

    void documents_data();
    void documents();
    void emptyTitleKeepsItsLines();
    void refusedJobIsNotPrinted();
};

void TestPrintEndToEnd::documents_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("printedFont");
    QTest::newRow("untouched title, one block") << ""
                                                << "Arial" << true << "LiberationSans";
    QTest::newRow("empty list") << "Solo il titolo"
                                << "Times New Roman" << false << "LiberationSerif";
    // The title prints as typed: blanks of every kind stay what they are.
    QTest::newRow("title with a no-break space and blanks")
        << QStringLiteral("Elenco\u00A0prova  lista ") << "Arial" << true << "LiberationSans";
    // No alias for this name: fontconfig's sans face.
    QTest::newRow("MS Sans Serif") << "Prova"
                                   << "MS Sans Serif" << true << "DejaVuSans";
    QTest::newRow("typed font not in the list") << "Prova"
                                                << "Carattere Che Non Esiste" << true << "";
    QTest::newRow("no font chosen") << "Prova"
                                    << "" << true << "";
}

void TestPrintEndToEnd::documents()
{
    QFETCH(QString, title);
    QFETCH(QString, font);
    QFETCH(bool, block);
    QFETCH(QString, printedFont);
    QTest::mouseClick(form->appendButton, Qt::LeftButton);
    if (!block)
        QTest::mouseClick(form->clearListButton, Qt::LeftButton);
    if (!title.isEmpty())
        form->titleBox->setText(title);
    form->fontBox->setText(font);
    form->fontSizeBox->setText(QStringLiteral("12"));

    const QString pdf = print();
    QVERIFY2(!pdf.isEmpty(), "nothing reached the printer");
    QCOMPARE(boxes.shown.size(), 1); // the question only: no failure
    QVERIFY(pdfreader::checked(pdf));
    const QString printedTitle = title.isEmpty() ? QStringLiteral("Dai un titolo alla lista") : title;
    // Copied from the paper, the title is exactly what was typed.
    const QList<QStringList> text = pdfreader::textLayer(pdf);
    QVERIFY(!text.isEmpty() && !text[0].isEmpty());
    QCOMPARE(text[0][0], printedTitle);
    QStringList expected{printedTitle.simplified(), Rule};
    if (block)
        expected += QStringList{Separator, tk::nameToText(folder->path), "a.txt", "b.txt"};
    // The extractor drops empty rows; their places are checked by position below.
    QStringList lines = printedLines(pdf);
    lines.removeAll(QString());
    QCOMPARE(lines, expected);
    const QStringList fonts = pdfreader::fontNames(pdf);
    QCOMPARE(fonts.size(), 1); // one font for the whole document
    if (!printedFont.isEmpty())
        QVERIFY2(fonts[0].contains(printedFont), qPrintable(fonts[0]));

    // Title, empty line, rule; then separator, path, two empty lines, names.
    const auto words = pdfreader::words(pdf);
    QMap<QString, double> top;
    for (const auto &w : words)
        if (!top.contains(w.text))
            top[w.text] = w.box.top();
    const double line = (top[Rule] - top[expected[0].split(QLatin1Char(' ')).first()]) / 2;
    QVERIFY(line > 0);
    if (block)
        QVERIFY(qAbs(top[QStringLiteral("a.txt")] - top[Separator] - 4 * line) < 0.5);
    // The window is unchanged and printing stays possible.
    QVERIFY(form->printButton->isEnabled());
    QCOMPARE(form->printList->count(), block ? 5 : 0);
}

void TestPrintEndToEnd::emptyTitleKeepsItsLines()
{
    QTest::mouseClick(form->appendButton, Qt::LeftButton);
    const QString withTitle = print();
    form->titleBox->setText(QString());
    const QString without = print();
    QVERIFY(!withTitle.isEmpty() && !without.isEmpty());
    auto ruleTop = [](const QString &pdf) {
        for (const auto &w : pdfreader::words(pdf))
            if (w.text == Rule)
                return w.box.top();
        return -1.0;
    };
    // Two empty lines stand where the title and its empty line were.
    QVERIFY(ruleTop(withTitle) > 0);
    QCOMPARE(ruleTop(without), ruleTop(withTitle));
    QCOMPARE(printedLines(without).first(), Rule);
}

void TestPrintEndToEnd::refusedJobIsNotPrinted()
{
    const QString name = queue();
    QVERIFY(shell(QStringLiteral("cupsreject -r 'Carta finita' %1").arg(name)));
    QTest::mouseClick(form->appendButton, Qt::LeftButton);
    const QStringList before = completedJobs();
    const QString refused = print();
    QVERIFY(shell(QStringLiteral("cupsaccept %1").arg(name)));
    QVERIFY(refused.isEmpty());
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Tabulino"));
    QVERIFY2(boxes.shown[1].prompt.contains(QStringLiteral("Carta finita")) || boxes.shown[1].prompt.contains(name),
             qPrintable(boxes.shown[1].prompt));
    // The next job is a whole new document ...
    boxes.shown.clear();
    const QString pdf = print();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(printedLines(pdf).first(), QStringLiteral("Dai un titolo alla lista"));
    // ... and the only one: the queue prints in order, so a job of the refused
    // print would have been written before it.
    QCOMPARE(jobsSince(before), QStringList{QFileInfo(pdf).fileName()});
}

QTEST_MAIN(TestPrintEndToEnd)
#include "tst_print_e2e.moc"
