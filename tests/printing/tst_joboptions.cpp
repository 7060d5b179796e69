// The user's print settings travel with the job: options set with lpoptions, under a
// home folder of this test's own, reach the private server's capture backend (which
// keeps each job's options as "options-<id>") just as they do for lp.

#include "pdfreader.h"
#include "printing/cupsbackend.h"
#include "printserver.h"

#include "core/failure.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace printserver;

namespace {

// The options cupsd handed to the backend for job `id`, as "name=value" words.
QStringList optionsOf(int id)
{
    QFile file(QDir(captureDir()).filePath(QStringLiteral("options-%1").arg(id)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The id of the newest job in the capture folder: lp prints it, not we.
int newestCapturedJob()
{
    int newest = 0;
    for (const QString &job : completedJobs())
        newest = qMax(newest, job.mid(4).toInt());
    return newest;
}

} // namespace

class TestJobOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void carriesUserOptions_data();
    void carriesUserOptions();
    void sameAsLp();

private:
    QTemporaryDir m_home;
    int print(const QStringList &lines);
};

void TestJobOptions::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("CUPS_SERVER").isEmpty() && !captureDir().isEmpty(),
             "run through ctest, whose \"cups\" fixture starts the private print server");
    QVERIFY(m_home.isValid());
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("etc")));
    // libcups reads both before its first call in this process; lpoptions run as root
    // writes the server-wide file of CUPS_SERVERROOT, so that is the test's own too.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(m_home.filePath(QStringLiteral("etc"))));
}

void TestJobOptions::cleanup()
{
    QFile::remove(m_home.filePath(QStringLiteral(".cups/lpoptions")));
    QFile::remove(m_home.filePath(QStringLiteral("etc/lpoptions")));
}

int TestJobOptions::print(const QStringList &lines)
{
    printing::CupsBackend backend;
    try {
        backend.print(document(lines));
    } catch (const core::Error &e) {
        qWarning("%s", e.what());
        return 0;
    }
    return backend.lastJobId();
}

void TestJobOptions::carriesUserOptions_data()
{
    QTest::addColumn<QString>("lpoptions");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QSizeF>("page");

    const QSizeF a4(595, 842), letter(612, 792);
    QTest::newRow("nessuna impostazione")
        << QString() << QStringList()
        << QStringList{QStringLiteral("sides=two-sided-long-edge"), QStringLiteral("number-up=2")} << a4;
    QTest::newRow("fronte-retro e due pagine per foglio")
        << QStringLiteral("-o sides=two-sided-long-edge -o number-up=2")
        << QStringList{QStringLiteral("sides=two-sided-long-edge"), QStringLiteral("number-up=2")} << QStringList()
        << a4;
    QTest::newRow("formato per nome PWG")
        << QStringLiteral("-o media=na_letter_8.5x11in") << QStringList{QStringLiteral("media=na_letter_8.5x11in")}
        << QStringList() << letter;
    QTest::newRow("formato per nome PPD")
        << QStringLiteral("-o PageSize=Letter -o sides=two-sided-short-edge")
        << QStringList{QStringLiteral("sides=two-sided-short-edge")} << QStringList() << letter;
}

void TestJobOptions::carriesUserOptions()
{
    QFETCH(QString, lpoptions);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(QSizeF, page);

    if (!lpoptions.isEmpty())
        QVERIFY(shell(QStringLiteral("lpoptions -p %1 %2").arg(queue(), lpoptions)));
    const int id = print({QStringLiteral("Titolo"), QString(), Rule});
    QVERIFY(id > 0);
    const QString pdf = waitForJob(id);
    QVERIFY2(!pdf.isEmpty(), "the job never reached the printer");
    const QStringList options = optionsOf(id);
    for (const QString &option : expected)
        QVERIFY2(options.contains(option), qPrintable(option + QStringLiteral(" not in: ") + options.join(' ')));
    for (const QString &option : absent)
        QVERIFY2(!options.contains(option), qPrintable(option + QStringLiteral(" in: ") + options.join(' ')));
    QCOMPARE(pdfreader::pageSize(pdf), page);
    QVERIFY(pdfreader::checked(pdf));
}

void TestJobOptions::sameAsLp()
{
    QVERIFY(shell(
        QStringLiteral("lpoptions -p %1 -o sides=two-sided-long-edge -o number-up=2 -o fit-to-page").arg(queue())));
    const int ours = print({QStringLiteral("Titolo")});
    QVERIFY(ours > 0);
    QVERIFY(!waitForJob(ours).isEmpty());

    const QString file = pdfreader::toFile(QByteArray("%PDF-1.4\n%%EOF\n"));
    QVERIFY(shell(QStringLiteral("lp -d %1 -t Tabulino %2 >/dev/null").arg(queue(), file)));
    QVERIFY(QTest::qWaitFor([&] { return newestCapturedJob() > ours; }, 60000));
    const int theirs = newestCapturedJob();

    // Each job has its own document name, id and times; the settings are what count.
    const auto settings = [](int id) {
        QStringList options = optionsOf(id);
        options.removeIf([](const QString &o) {
            for (const char *own :
                 {"document-name-supplied=", "job-uuid=", "job-originating-host-name=", "time-at-", "date-time-at-"})
                if (o.startsWith(QLatin1String(own)))
                    return true;
            return false;
        });
        options.sort();
        return options;
    };
    const QStringList mine = settings(ours), lps = settings(theirs);
    QVERIFY(!lps.isEmpty());
    QCOMPARE(mine, lps);
}

QTEST_MAIN(TestJobOptions)
#include "tst_joboptions.moc"
