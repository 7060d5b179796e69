// The whole print path from the main window to a real print server: the window's
// handlers, the document, the print module the program loads, the PDF and the
// private CUPS queue that captures it.
#include "fixture.h"
#include "pdfreader.h"
#include "printserver.h"

#include "printing/cupsbackend.h"
#include "printing/cupsloader.h"
#include "printing/cupsservice.h"
#include "printing/printjobs.h"
#include "ui/app.h"
#include "ui/mainwindow.h"
#include "windowparts.h"

#include "core/names.h"
#include "toolkit/controls.h"
#include "toolkit/folderviews.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>

#include <signal.h>

using namespace printserver;

namespace {

// The private server's jobs lpstat lists as `which` ("completed", "not-completed"), by id.
QList<int> jobIds(const QString &which)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o"), queue()});
    lpstat.waitForFinished(60000);
    QList<int> ids;
    const QRegularExpression id(QStringLiteral("^%1-(\\d+) ").arg(QRegularExpression::escape(queue())),
                                QRegularExpression::MultilineOption);
    for (auto m = id.globalMatch(QString::fromLocal8Bit(lpstat.readAllStandardOutput())); m.hasNext();)
        ids.append(m.next().captured(1).toInt());
    return ids;
}

// The private server's cupsd, which the tests stop (SIGSTOP) as a hung service is.
bool signalServer(int signal)
{
    QFile file(qEnvironmentVariable("TABULINO_CUPS_DIR") + QStringLiteral("/cupsd.pid"));
    const pid_t pid = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    return pid > 0 && ::kill(pid, signal) == 0;
}

int idOf(const QString &jobFile)
{
    return jobFile.mid(jobFile.lastIndexOf(QLatin1Char('-')) + 1).toInt();
}

} // namespace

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
        QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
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
        openWindow(printing::PrintBound);
    }
    // The service the program gives its window, kept at hand to know each job's id.
    void openWindow(std::chrono::milliseconds bound)
    {
        delete form;
        auto service = std::make_unique<printing::CupsBackend>(bound);
        backend = service.get();
        form = new MainWindow(std::move(service));
        form->load();
        fixture::waitIdle();
    }
    void cleanup()
    {
        delete form; // gone already where the test closed it
        form = nullptr;
        folder.reset();
    }

    void documents_data();
    void documents();
    void emptyTitleKeepsItsLines();
    void refusedJobIsNotPrinted();
    void printsConfirmedWhileSending();
    void failsAfterJobCreated_data();
    void failsAfterJobCreated();
    void givingUpOneSparesTheNext();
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
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    if (!block)
        QTest::mouseClick(parts(form).clearListButton, Qt::LeftButton);
    if (!title.isEmpty())
        parts(form).titleBox->setText(title);
    parts(form).fontBox->setText(font);
    parts(form).fontSizeBox->setText(QStringLiteral("12"));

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
        expected += QStringList{Separator, core::nameToText(folder->path), "a.txt", "b.txt"};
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
    QVERIFY(parts(form).printButton->isEnabled());
    QCOMPARE(parts(form).printList->count(), block ? 5 : 0);
}

void TestPrintEndToEnd::emptyTitleKeepsItsLines()
{
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    const QString withTitle = print();
    parts(form).titleBox->setText(QString());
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
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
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

void TestPrintEndToEnd::printsConfirmedWhileSending()
{
    // The service hangs for 3 s while two prints are confirmed, one while the other
    // is being sent: both print, in the order confirmed, each whole with its own title.
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    const QStringList before = completedJobs();
    QVERIFY(signalServer(SIGSTOP));
    const auto resume = qScopeGuard([] { signalServer(SIGCONT); });
    int printedWhileStopped = -1;
    QTimer::singleShot(3000, [&] {
        printedWhileStopped = int(jobsSince(before).size());
        signalServer(SIGCONT);
    });
    const QStringList titles{QStringLiteral("Prima lista"), QStringLiteral("Seconda lista")};
    for (const QString &title : titles) {
        parts(form).titleBox->setText(title);
        QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
        QVERIFY(form->printPending());
    }
    QVERIFY(QTest::qWaitFor([&] { return !form->printPending(); }, 60000));
    QCOMPARE(boxes.shown.size(), 2); // the two questions; no failure
    QCOMPARE(printedWhileStopped, 0);
    QVERIFY(QTest::qWaitFor([&] { return jobsSince(before).size() == 2; }, 60000));
    QStringList printed = jobsSince(before);
    std::sort(printed.begin(), printed.end(), [](const QString &a, const QString &b) { return idOf(a) < idOf(b); });
    for (int i = 0; i < titles.size(); ++i) {
        const QString pdf = QDir(captureDir()).filePath(printed[i]);
        QStringList lines = printedLines(pdf);
        lines.removeAll(QString());
        QCOMPARE(lines, (QStringList{titles[i], Rule, Separator, core::nameToText(folder->path), "a.txt", "b.txt"}));
    }
    QCOMPARE(idOf(printed[1]), backend->lastJobId());
}

void TestPrintEndToEnd::failsAfterJobCreated_data()
{
    QTest::addColumn<QString>("fault"); // what fails once the job exists
    QTest::addColumn<QString>("message"); // how the box begins
    QTest::newRow("il servizio non lascia stampare il lavoro")
        << "release"
        << QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» non ha lasciato stampare il lavoro")
               .arg(queue());
    QTest::newRow("memoria esaurita durante l'impaginazione")
        << "bad_alloc" << QStringLiteral("Stampa non riuscita: memoria insufficiente");
    QTest::newRow("errore estraneo durante l'impaginazione")
        << "runtime_error" << QStringLiteral("Stampa non riuscita: il documento non si è potuto preparare");
}

void TestPrintEndToEnd::failsAfterJobCreated()
{
    // Faults no real server or system gives on demand, standing where they happen.
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (fault == QLatin1String("release"))
        backend->onRelease([](int) { return QStringLiteral("Operazione non consentita"); });
    else
        backend->onLayout([fault] {
            if (fault == QLatin1String("bad_alloc"))
                throw std::bad_alloc();
            throw std::runtime_error("layout exploded");
        });
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    const QStringList before = completedJobs();
    const QList<int> jobsBefore = jobIds(QStringLiteral("all"));
    // "Sì", then "x" at once: the window goes, the program waits for the print's
    // end, shows its failure and ends.
    QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    delete form; // and with it the service, once its last print has ended
    form = nullptr;
    backend = nullptr;
    printing::PrintJobs::finishAll(printing::PrintBound);
    QCOMPARE(printing::PrintJobs::sending(), 0);

    QCOMPARE(boxes.shown.size(), 2); // the question, then the failure: no success
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Tabulino"));
    QVERIFY2(boxes.shown[1].prompt.startsWith(message), qPrintable(boxes.shown[1].prompt));
    QVERIFY2(boxes.shown[1].prompt.endsWith(QStringLiteral("il lavoro è stato annullato.")),
             qPrintable(boxes.shown[1].prompt));
    QVERIFY(!boxes.shown[1].prompt.contains(QLatin1String("exploded")));
    // The job was made, then cancelled: ended without printing.
    QList<int> made = jobIds(QStringLiteral("all"));
    made.removeIf([&](int id) { return jobsBefore.contains(id); });
    QCOMPARE(made.size(), 1);
    QVERIFY(jobIds(QStringLiteral("completed")).contains(made[0]));
    QVERIFY(jobsSince(before).isEmpty());
}

void TestPrintEndToEnd::givingUpOneSparesTheNext()
{
    // Two prints confirmed, then "x". The service stops once the first print's job
    // exists: that print fails at its bound, and at the program's end its cancel is
    // given up. The service then answers again, and the second print, given up by
    // nobody, prints whole.
    openWindow(std::chrono::milliseconds(1500));
    std::atomic<bool> stoppedOnce{false};
    backend->onStep([&](printing::SendStep step) {
        if (step == printing::SendStep::JobCreated && !stoppedOnce.exchange(true))
            signalServer(SIGSTOP);
    });
    const auto resume = qScopeGuard([] { signalServer(SIGCONT); });
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    const QStringList before = completedJobs();
    const QList<int> jobsBefore = jobIds(QStringLiteral("all"));
    for (const QString &title : {QStringLiteral("Abbandonata"), QStringLiteral("Dopo")}) {
        parts(form).titleBox->setText(title);
        QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
    }
    delete form;
    form = nullptr;
    backend = nullptr;
    // The service answers again once the first failure has been shown.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (boxes.shown.size() > 2)
            signalServer(SIGCONT);
    });
    look.start(50);
    printing::PrintJobs::finishAll(std::chrono::milliseconds(500));
    look.stop();
    QCOMPARE(printing::PrintJobs::sending(), 0);

    QCOMPARE(boxes.shown.size(), 3); // two questions, the first print's failure
    QCOMPARE(boxes.shown[2].prompt, QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde; "
                                                   "il lavoro è stato annullato."));
    QVERIFY(QTest::qWaitFor([&] { return !jobsSince(before).isEmpty(); }, 60000));
    const QStringList printed = jobsSince(before);
    QCOMPARE(printed.size(), 1);
    QStringList lines = printedLines(QDir(captureDir()).filePath(printed[0]));
    lines.removeAll(QString());
    QCOMPARE(lines, (QStringList{QStringLiteral("Dopo"), Rule, Separator, core::nameToText(folder->path), "a.txt", "b.txt"}));
    // The first print's job is cancelled, or held where its cancel was given up: it
    // never prints. Cancelled here so that it holds nothing of the later tests.
    QList<int> made = jobIds(QStringLiteral("all"));
    made.removeIf([&](int id) { return jobsBefore.contains(id) || id == idOf(printed[0]); });
    QCOMPARE(made.size(), 1);
    QVERIFY(shell(QStringLiteral("cancel %1-%2 2>/dev/null || true").arg(queue()).arg(made[0])));
}

QTEST_MAIN(TestPrintEndToEnd)
#include "tst_print_e2e.moc"
