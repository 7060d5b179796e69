// End to end through a real CUPS server: the private one of the "cups" CTest
// fixture (scripts/cups-server.sh), whose default queue writes every job it
// prints into TABULINO_CAPTURE_DIR unchanged.

#include "pdfreader.h"
#include "printing/cupsbackend.h"
#include "printing/cupsservice.h"
#include "printserver.h"

#include "core/failure.h"

#include <QElapsedTimer>
#include <QTest>

#include <cups/cups.h>

#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include <signal.h>

using printing::CupsBackend;
using namespace printserver;

namespace {

// Puts the server back as the other tests expect it, however the test ends.
class Restore
{
public:
    explicit Restore(std::function<void()> undo) : m_undo(std::move(undo)) { }
    explicit Restore(const QString &command)
        : m_undo([command] {
              if (!command.isEmpty() && !shell(command))
                  qWarning("could not restore the print server: %s", qPrintable(command));
          })
    { }
    ~Restore() { m_undo(); }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    std::function<void()> m_undo;
};

struct Job
{
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString title;
};

// Every job the server knows, finished ones too; none when it does not answer.
QList<Job> allJobs()
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QList<Job> result;
    for (int i = 0; i < count; ++i)
        result.append(Job{jobs[i].id, jobs[i].state, QString::fromUtf8(jobs[i].title)});
    cupsFreeJobs(count, jobs);
    return result;
}

// The server numbers jobs upwards: those above this id came after it was read, and
// jobs of earlier tests (or of an earlier run on a server left running) do not count.
int highestJobId()
{
    int highest = 0;
    for (const Job &j : allJobs())
        highest = qMax(highest, j.id);
    return highest;
}

QList<Job> jobsAfter(int id)
{
    QList<Job> result;
    for (const Job &j : allJobs())
        if (j.id > id)
            result.append(j);
    return result;
}

std::optional<Job> job(int id)
{
    for (const Job &j : allJobs())
        if (j.id == id)
            return j;
    return std::nullopt;
}

} // namespace

class TestCupsBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsDocument_data();
    void printsDocument();
    void printsLongestList();
    void faults_data();
    void faults();
    void cancelsUnfinishedJob();
    void serviceStopsAnswering_data();
    void serviceStopsAnswering();
    void failsAfterJobCreated_data();
    void failsAfterJobCreated();

private:
    // Submits doc and checks that it is captured exactly as laid out.
    // pages and rowsPerPage are worked out by hand, so a wrong page layout fails.
    void printAndReadBack(const printing::PrintDocument &doc, const QStringList &expected, int pages, int rowsPerPage);
};

void TestCupsBackend::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("CUPS_SERVER").isEmpty() && !captureDir().isEmpty() && !queue().isEmpty(),
             "run through ctest, whose \"cups\" fixture starts the private print server");
    QCOMPARE(printing::defaultDestination().name, queue());
}

void TestCupsBackend::printAndReadBack(const printing::PrintDocument &doc, const QStringList &expected, int pages,
                                       int rowsPerPage)
{
    const int lastBefore = highestJobId();
    CupsBackend backend;
    try {
        backend.print(doc);
    } catch (const core::Error &e) {
        QFAIL(e.what());
    }
    const int id = backend.lastJobId();
    QVERIFY(id > lastBefore);
    const std::optional<Job> submitted = job(id);
    QVERIFY(submitted);
    QCOMPARE(submitted->title, QStringLiteral("Tabulino"));
    const QString pdf = waitForJob(id);
    QVERIFY2(!pdf.isEmpty(), "the job never reached the printer");
    QVERIFY(pdfreader::checked(pdf));
    // The raw queue names no default media, so the page is the program's own A4.
    QCOMPARE(pdfreader::pageSize(pdf), QSizeF(595, 842));
    QCOMPARE(pdfreader::pageCount(pdf), pages);
    QCOMPARE(pdfreader::pages(pdf), pdfreader::expectedPages(expected, rowsPerPage));
}

void TestCupsBackend::printsDocument_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<float>("size");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    const QStringList folder{QStringLiteral("Foto 2024"),
                             QString(),
                             Rule,
                             Separator,
                             QStringLiteral("/home/utente/Immagini/Foto 2024"),
                             QString(),
                             QString(),
                             QStringLiteral("IMG_0001.jpg"),
                             QStringLiteral("vacanze al mare (copia).png")};
    QTest::newRow("titolo, regola e una cartella") << "Arial" << 8.0f << folder << folder;
    QTest::newRow("font digitato e sconosciuto") << "Carattere Inesistente" << 8.0f << folder << folder;
    QTest::newRow("titolo vuoto, elenco vuoto")
        << "" << 8.0f << QStringList{QString(), QString(), Rule} << QStringList{QString(), QString(), Rule};
    QTest::newRow("Times New Roman 12, accenti e controlli")
        << "Times New Roman" << 12.0f << QStringList{QStringLiteral("Perché così"),
                                                     QString(),
                                                     Rule,
                                                     QStringLiteral("città\tpiù.txt"),
                                                     QStringLiteral("Übersicht €.ods"),
                                                     QStringLiteral("Кириллица.doc")}
        << QStringList{QStringLiteral("Perché così"),
                       QString(),
                       Rule,
                       QStringLiteral("città␉più.txt"),
                       QStringLiteral("Übersicht €.ods"),
                       QStringLiteral("Кириллица.doc")};
}

void TestCupsBackend::printsDocument()
{
    QFETCH(QString, font);
    QFETCH(float, size);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    // A handful of short lines: one page, whatever the rows a page holds.
    printAndReadBack(document(lines, font, size), expected, 1, int(expected.size()));
}

void TestCupsBackend::printsLongestList()
{
    // Title, empty line and rule, then the longest print list a 16-bit count allows.
    QStringList lines{QStringLiteral("Archivio completo"), QString(), Rule};
    const QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("docx"),
                                 QStringLiteral("xlsx"), QStringLiteral("txt")};
    for (int i = 0; i < 32767; ++i)
        lines.append(QStringLiteral("%1 relazione_%2.%3")
                         .arg(i, 5, 10, QLatin1Char('0'))
                         .arg(i * 7919 % 100000)
                         .arg(extensions[i % extensions.size()]));
    // Arial 8 prints in Liberation Sans, whose line spacing is 1.149 em (ascent 0.905,
    // descent 0.212, gap 0.033): 9.19 pt a row. A4 less 15 mm margins leaves 267 mm,
    // 756.9 pt, high: 82 rows a page (82.3; the last row needs no gap). 32,770 lines
    // are 399 full pages and 52 rows on a 400th. Read back from the printed PDF too.
    printAndReadBack(document(lines), lines, 400, 82);
}

void TestCupsBackend::faults_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("message"); // how the failure begins; none: the job is held

    const QString q = queue();
    QTest::newRow("la coda rifiuta i lavori")
        << QStringLiteral("cupsreject -r 'In manutenzione' %1").arg(q) << QStringLiteral("cupsaccept %1").arg(q)
        << QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» non accetta lavori (").arg(q);
    QTest::newRow("la coda è in pausa") << QStringLiteral("cupsdisable %1").arg(q)
                                        << QStringLiteral("cupsenable %1").arg(q) << QString();
    QTest::newRow("nessuna stampante predefinita")
        << QStringLiteral("lpadmin -p tabulino-spare -v capture:/nonexistent -m raw 2>/dev/null"
                          " && lpadmin -d tabulino-spare && lpadmin -x tabulino-spare")
        << QStringLiteral("lpadmin -d %1").arg(q)
        << QStringLiteral("Nessuna stampante predefinita: nessuna stampante è impostata come predefinita.");
    QTest::newRow("servizio di stampa fermo")
        << QStringLiteral("bash \"$TABULINO_CUPS_SCRIPT\" stop")
        << QStringLiteral("bash \"$TABULINO_CUPS_SCRIPT\" start >/dev/null")
        << QStringLiteral("Nessuna stampante predefinita: il servizio di stampa non risponde (");
}

void TestCupsBackend::faults()
{
    QFETCH(QString, setUp);
    QFETCH(QString, restore);
    QFETCH(QString, message);

    const printing::PrintDocument doc = document({QStringLiteral("Prova"), QString(), Rule});
    CupsBackend backend;
    QStringList before;
    int held = 0;
    {
        const int lastBefore = highestJobId();
        Restore restorer(restore);
        QVERIFY2(shell(setUp), qPrintable(setUp));
        // Read with the fault in place: stopping the service empties the capture folder.
        before = completedJobs();

        QString error;
        try {
            backend.print(doc);
            QVERIFY2(message.isEmpty(), "the print did not fail");
        } catch (const core::Error &e) {
            error = e.message();
        }
        if (message.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Accepted and waiting in the stopped queue.
            held = backend.lastJobId();
            QVERIFY(held > lastBefore);
            const std::optional<Job> waiting = job(held);
            QVERIFY(waiting);
            QVERIFY2(waiting->state == IPP_JSTATE_PENDING || waiting->state == IPP_JSTATE_HELD,
                     qPrintable(QStringLiteral("job state %1").arg(int(waiting->state))));
        } else {
            QVERIFY2(error.startsWith(message), qPrintable(error));
            QCOMPARE(backend.lastJobId(), 0);
            // Stopped before any job existed, so nothing can print later.
            QVERIFY(jobsAfter(lastBefore).isEmpty());
        }
    }

    // Back to normal: the waiting job prints, so it was held and not lost ...
    if (held)
        QVERIFY2(!waitForJob(held).isEmpty(), "the held job never printed");
    // ... and the same backend prints again (also after a restarted service).
    try {
        backend.print(doc);
    } catch (const core::Error &e) {
        QFAIL(e.what());
    }
    const int next = backend.lastJobId();
    QVERIFY(!waitForJob(next).isEmpty());
    // The queue prints in order: with the next job written, nothing of the failed
    // attempt is still to come.
    QStringList expected{QStringLiteral("job-%1").arg(next)};
    if (held)
        expected.append(QStringLiteral("job-%1").arg(held));
    expected.sort();
    QCOMPARE(jobsSince(before), expected);
}

void TestCupsBackend::cancelsUnfinishedJob()
{
    // A second private server that takes at most 20000 bytes per request: the
    // job is created, then the service stops the document halfway.
    const QString dir = qEnvironmentVariable("TABULINO_CUPS_DIR") + QStringLiteral("-limit");
    const QString script = QStringLiteral("TABULINO_CUPS_DIR='%1' bash \"$TABULINO_CUPS_SCRIPT\" ").arg(dir);
    Restore stop(script + QStringLiteral("stop"));
    QVERIFY(shell(QStringLiteral("TABULINO_CUPSD_CONF='LimitRequestBody 20000' ") + script
                  + QStringLiteral("start >/dev/null")));
    cupsSetServer(qPrintable(dir + QStringLiteral("/cups.sock")));
    Restore ownServer([] { cupsSetServer(nullptr); }); // back to CUPS_SERVER

    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(QStringLiteral("documento_%1.pdf").arg(i));
    const int lastBefore = highestJobId(); // the server may be left from an earlier run
    CupsBackend backend;
    QString error;
    try {
        backend.print(document(lines));
    } catch (const core::Error &e) {
        error = e.message();
    }
    QVERIFY2(error.startsWith(QStringLiteral("Stampa non riuscita: il documento non è arrivato alla "
                                             "stampante predefinita «%1» (")
                                  .arg(queue())),
             qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("il lavoro è stato annullato.")));
    QCOMPARE(backend.lastJobId(), 0);
    const QList<Job> jobs = jobsAfter(lastBefore);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].state, IPP_JSTATE_CANCELED);
}

namespace {

// The private server's cupsd stopped (SIGSTOP) as a hung service is: alive, its
// socket open, but answering nothing.
pid_t serverPid()
{
    QFile file(qEnvironmentVariable("TABULINO_CUPS_DIR") + QStringLiteral("/cupsd.pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

bool signalServer(int signal)
{
    const pid_t pid = serverPid();
    return pid > 0 && ::kill(pid, signal) == 0;
}

} // namespace

void TestCupsBackend::serviceStopsAnswering_data()
{
    QTest::addColumn<int>("stopAt"); // -1: before the print; else a printing::SendStep
    QTest::addColumn<bool>("abandon"); // given up from outside, as when the program ends
    QTest::addColumn<bool>("told"); // the outcome is told while the service is still stopped
    QTest::addColumn<QString>("message"); // the failure; none: the print succeeds
    QTest::addColumn<QString>("fate"); // of the job once the service goes on
    QTest::addColumn<int>("names"); // lines under the rule: enough to be sent in parts while laid out

    const QString noAnswer = QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde.");
    const QString cancelled = QStringLiteral("Stampa non riuscita: il servizio di stampa non risponde; "
                                             "il lavoro è stato annullato.");
    QTest::newRow("fermo prima della stampa") << -1 << false << false << noAnswer << "nessuno" << 0;
    QTest::newRow("fermo a lavoro creato")
        << int(printing::SendStep::JobCreated) << false << true << cancelled << "annullato" << 0;
    // Whole but not yet let print: not a success until the service lets it print.
    QTest::newRow("fermo a documento accettato")
        << int(printing::SendStep::DocumentAccepted) << false << true << cancelled << "annullato" << 0;
    QTest::newRow("fermo a documento accettato, programma che si chiude")
        << int(printing::SendStep::DocumentAccepted) << true << false << QStringLiteral("Stampa interrotta")
        << "trattenuto" << 0;
    QTest::newRow("fermo a lavoro creato, programma che si chiude")
        << int(printing::SendStep::JobCreated) << true << false << QStringLiteral("Stampa interrotta") << "trattenuto"
        << 0;
    // The document goes to the service while it is laid out: a stop halfway through
    // cancels the job, and nothing of it prints.
    QTest::newRow("fermo a metà documento")
        << int(printing::SendStep::DocumentPartSent) << false << true << cancelled << "annullato" << 30000;
    QTest::newRow("fermo a metà documento, programma che si chiude")
        << int(printing::SendStep::DocumentPartSent) << true << false << QStringLiteral("Stampa interrotta")
        << "trattenuto" << 30000;
}

void TestCupsBackend::serviceStopsAnswering()
{
    QFETCH(int, stopAt);
    QFETCH(bool, abandon);
    QFETCH(bool, told);
    QFETCH(QString, message);
    QFETCH(QString, fate);
    QFETCH(int, names);
    QStringList lines{QStringLiteral("Servizio fermo"), QString(), Rule};
    for (int i = 0; i < names; ++i)
        lines.append(QStringLiteral("documento_%1.pdf").arg(i));

    // Short, so the test does not wait the program's 30 s; the program's own where
    // the test gives up from outside, so only that can end the wait early.
    const std::chrono::milliseconds bound = abandon ? printing::PrintBound : std::chrono::milliseconds(1500);
    CupsBackend backend(bound);
    const int lastBefore = highestJobId();
    const QStringList before = completedJobs();

    std::atomic<bool> stopped{false}, outcomeKnown{false}, returned{false}, giveUp{false};
    QString outcome, error;
    backend.onStep([&](printing::SendStep step) {
        if (int(step) != stopAt)
            return;
        stopped = signalServer(SIGSTOP);
        if (abandon)
            giveUp = true;
    });
    if (stopAt < 0)
        QVERIFY(stopped = signalServer(SIGSTOP));
    QElapsedTimer waited;
    waited.start();
    // Sent as the window sends it, off the test's thread; the service resumed and the
    // sender joined however the test ends.
    std::thread sender([&] {
        try {
            backend.send(
                document(lines),
                [&](const QString &failure) {
                    outcome = failure;
                    outcomeKnown = true;
                },
                giveUp);
        } catch (const core::Error &e) {
            error = e.message();
        }
        returned = true;
    });
    Restore resume([&] {
        signalServer(SIGCONT);
        sender.join();
    });

    QVERIFY(QTest::qWaitFor([&] { return outcomeKnown || returned; }, 60000));
    QVERIFY(stopped);
    if (told) {
        // Told while the service is stopped; the job's last request still waits for it.
        QVERIFY(outcomeKnown);
        QCOMPARE(outcome, message);
        QVERIFY(!returned);
    } else {
        QVERIFY(QTest::qWaitFor([&] { return bool(returned); }, 60000));
        if (abandon)
            QVERIFY2(waited.elapsed() < bound.count() / 2, "the print waited for its bound although abandoned");
    }
    QVERIFY(signalServer(SIGCONT));
    QVERIFY(QTest::qWaitFor([&] { return bool(returned); }, 60000));
    if (message.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.startsWith(message), qPrintable(error));

    // The server goes on with whatever it was sent while it was stopped.
    const auto jobs = [&] { return jobsAfter(lastBefore); };
    const auto onlyJobIs = [&](ipp_jstate_t state) {
        return QTest::qWaitFor([&] { return jobs().size() == 1 && jobs().constFirst().state == state; }, 30000);
    };
    if (fate == QLatin1String("nessuno")) {
        QCOMPARE(backend.lastJobId(), 0);
        QVERIFY(jobs().isEmpty());
    } else if (fate == QLatin1String("annullato")) {
        QCOMPARE(backend.lastJobId(), 0);
        QVERIFY(onlyJobIs(IPP_JSTATE_CANCELED));
    } else if (fate == QLatin1String("trattenuto")) {
        // The cancel did not reach the stopped service in the short time the program
        // gives it when it ends: the job is held, and never prints.
        QCOMPARE(backend.lastJobId(), 0);
        QVERIFY(onlyJobIs(IPP_JSTATE_HELD));
        QVERIFY(cupsCancelJob2(CUPS_HTTP_DEFAULT, qPrintable(queue()), jobs().constFirst().id, 0) == IPP_STATUS_OK);
    } else {
        QFAIL(qPrintable(fate));
    }

    // A job printed after all this, by the same service (giving up belonged to the
    // stopped print alone), comes out alone: the queue prints in order, so nothing
    // of the stopped print is still to come.
    backend.onStep({});
    try {
        backend.print(document({QStringLiteral("Dopo"), QString(), Rule}));
    } catch (const core::Error &e) {
        QFAIL(e.what());
    }
    QVERIFY(!waitForJob(backend.lastJobId()).isEmpty());
    QCOMPARE(jobsSince(before), QStringList{QStringLiteral("job-%1").arg(backend.lastJobId())});
}

void TestCupsBackend::failsAfterJobCreated_data()
{
    QTest::addColumn<QString>("fault"); // what fails once the job exists
    QTest::addColumn<QString>("message"); // how the failure told begins

    const QString notLetPrint
        = QStringLiteral("Stampa non riuscita: la stampante predefinita «%1» non ha lasciato stampare il lavoro (")
              .arg(queue());
    QTest::newRow("il servizio non lascia stampare il lavoro") << "release" << notLetPrint;
    QTest::newRow("memoria esaurita durante l'impaginazione")
        << "bad_alloc" << QStringLiteral("Stampa non riuscita: memoria insufficiente");
    QTest::newRow("errore estraneo durante l'impaginazione")
        << "runtime_error" << QStringLiteral("Stampa non riuscita: il documento non si è potuto preparare");
}

void TestCupsBackend::failsAfterJobCreated()
{
    // Faults no real server or system can be made to give on demand, each standing
    // where it would happen: the service's answer to the release, the layout.
    QFETCH(QString, fault);
    QFETCH(QString, message);
    CupsBackend backend;
    if (fault == QLatin1String("release"))
        backend.onRelease([](int) { return QStringLiteral("Operazione non consentita"); });
    else
        backend.onLayout([fault] {
            if (fault == QLatin1String("bad_alloc"))
                throw std::bad_alloc();
            throw std::runtime_error("layout exploded");
        });
    const int lastBefore = highestJobId();
    const QStringList before = completedJobs();
    QStringList told;
    QString error;
    const std::atomic<bool> never{false};
    try {
        backend.send(document({QStringLiteral("Guasto"), QString(), Rule}),
                     [&](const QString &failure) { told.append(failure); }, never);
    } catch (const core::Error &e) {
        error = e.message();
    }
    // Told once, as a failure, in Italian, and thrown the same.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith(message), qPrintable(told[0]));
    QVERIFY2(told[0].endsWith(QStringLiteral("il lavoro è stato annullato.")), qPrintable(told[0]));
    QVERIFY2(!told[0].contains(QLatin1String("exploded")) && !told[0].contains(QLatin1String("std::")),
             qPrintable(told[0]));
    QCOMPARE(error, told[0]);
    QCOMPARE(backend.lastJobId(), 0);
    // The job was created, then cancelled: it never prints.
    const QList<Job> jobs = jobsAfter(lastBefore);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].state, IPP_JSTATE_CANCELED);
    QVERIFY(jobsSince(before).isEmpty());
}

QTEST_MAIN(TestCupsBackend)
#include "tst_cupsbackend.moc"
