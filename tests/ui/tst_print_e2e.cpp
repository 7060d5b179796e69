// The whole print path from the main window to a real print server: the window's
// handlers, the printer object, the PDF and the private CUPS queue that captures it.
#include "fixture.h"
#include "pdfreader.h"
#include "printserver.h"

#include <app.h>
#include <form1.h>

#include <controls.h>
#include <folderviews.h>
#include <msgbox.h>
#include <names.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace {

const QString Rule(42, QLatin1Char('#'));
const QString Separator(70, QLatin1Char('-'));

} // namespace

using namespace printserver;

class TestPrintEndToEnd : public QObject
{
    Q_OBJECT
    fixture::Folder *folder = nullptr;
    Form1 *form = nullptr;
    QList<tk::MsgBoxCall> boxes;

    // Presses "Stampa", answers Sì and returns the captured PDF ("" if none came).
    QString print()
    {
        const QStringList before = completedJobs();
        const qsizetype boxesBefore = boxes.size();
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        // A failure box means no job: no need to wait for one.
        const bool failed = boxes.size() > boxesBefore + 1;
        QString pdf;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString &f : completedJobs())
                    if (!before.contains(f))
                        pdf = QDir(captureDir()).filePath(f);
                return !pdf.isEmpty();
            },
            failed ? 0 : 60000);
        return pdf;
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
        tk::setMsgBoxHook([this](const tk::MsgBoxCall &c) -> std::optional<int> {
            boxes << c;
            return c.style == tk::vbYesNo ? int(tk::vbYes) : int(tk::vbOK);
        });
    }
    void init()
    {
        boxes.clear();
        folder = new fixture::Folder;
        folder->files({"b.txt", "a.txt"});
        QVERIFY(::chdir(folder->path.constData()) == 0);
        form = new Form1;
        form->Form_Load();
    }
    void cleanup()
    {
        delete form;
        QVERIFY(::chdir("/") == 0);
        delete folder;
    }

    void documents_data();
    void documents();
    void emptyTitleKeepsItsLines();
    void longestList();
    void refusedJobIsNotPrinted();
};

void TestPrintEndToEnd::documents_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("printedFont");
    QTest::newRow("untouched title, one block") << "" << "Arial" << true << "LiberationSans";
    QTest::newRow("empty list") << "Solo il titolo" << "Times New Roman" << false << "LiberationSerif";
    QTest::newRow("typed font not in the list") << "Prova" << "Carattere Che Non Esiste" << true << "";
    QTest::newRow("no font chosen") << "Prova" << "" << true << "";
}

void TestPrintEndToEnd::documents()
{
    QFETCH(QString, title);
    QFETCH(QString, font);
    QFETCH(bool, block);
    QFETCH(QString, printedFont);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    if (!block)
        QTest::mouseClick(form->Command5, Qt::LeftButton);
    if (!title.isEmpty())
        form->Text2->Text(title);
    form->Combo1->Text(font);
    form->Text1->Text(QStringLiteral("12"));

    const QString pdf = print();
    QVERIFY2(!pdf.isEmpty(), "nothing reached the printer");
    QCOMPARE(boxes.size(), 1); // the question only: no failure
    QStringList expected{title.isEmpty() ? QStringLiteral("Dai un titolo alla lista") : title, Rule};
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
    QVERIFY(form->Command2->Enabled());
    QCOMPARE(form->List1->ListCount(), block ? 5 : 0);
}

void TestPrintEndToEnd::emptyTitleKeepsItsLines()
{
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    const QString withTitle = print();
    form->Text2->Text(QString());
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

void TestPrintEndToEnd::longestList()
{
    QStringList lines;
    for (int i = 0; i < 32767; ++i)
        lines << QStringLiteral("riga-%1").arg(i, 5, 10, QLatin1Char('0'));
    for (const QString &l : lines)
        form->List1->AddItem(l);
    form->Command2->Enabled(true);
    const QString pdf = print();
    QVERIFY(!pdf.isEmpty());
    const QList<QStringList> pages = pdfreader::pages(pdf);
    QStringList all;
    for (const QStringList &p : pages)
        all += p;
    const QStringList expected = QStringList{QStringLiteral("Dai un titolo alla lista"), QString(), Rule} + lines;
    QCOMPARE(all, expected);
    // Full pages hold the same number of lines, and nothing is left over.
    const int perPage = int(pages[1].size());
    QVERIFY(perPage > 20);
    QCOMPARE(int(pages.size()), (32770 + perPage - 1) / perPage);
    QCOMPARE(int(pages.last().size()), 32770 - perPage * (int(pages.size()) - 1));
    QCOMPARE(pdfreader::pageCount(pdf), int(pages.size()));
}

void TestPrintEndToEnd::refusedJobIsNotPrinted()
{
    const QString name = queue();
    QVERIFY(shell(QStringLiteral("cupsreject -r 'Carta finita' %1").arg(name)));
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    const QStringList before = capturedFiles();
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QVERIFY(shell(QStringLiteral("cupsaccept %1").arg(name)));
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].title, QStringLiteral("Tabulino"));
    QVERIFY2(boxes[1].prompt.contains(QStringLiteral("Carta finita")) || boxes[1].prompt.contains(name),
             qPrintable(boxes[1].prompt));
    QCOMPARE(capturedFiles(), before);
    // The next job is a whole new document.
    boxes.clear();
    const QString pdf = print();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(printedLines(pdf).first(), QStringLiteral("Dai un titolo alla lista"));
}

QTEST_MAIN(TestPrintEndToEnd)
#include "tst_print_e2e.moc"
