// The program reaches the print service through its module, loaded on the first print.
// A missing or foreign module is a clear message, never a crash; the real module
// gives the same answers and errors as libcups called directly.
#include "printserver.h"

#include "printing/cupsloader.h"
#include "printing/cupsservice.h"
#include "core/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

using namespace printserver;

namespace {

bool loaded(const QByteArray &library)
{
    void *handle = dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // NOLOAD still counts a reference
    return handle != nullptr;
}

QString realModuleDir()
{
    return QStringLiteral(TABULINO_MODULE_BUILD_DIR);
}

} // namespace

class TestCupsLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Before any slot that loads the real module: the loader keeps a module once
    // loaded, and a broken one would then never be tried.
    void brokenModule_data();
    void brokenModule();
    // These load the real module themselves, in any order.
    void realModule();
    void errorsCrossTheModule();
    void libcupsOnlyAfterFirstUse();

private:
    QTemporaryDir m_scratch;
};

void TestCupsLoader::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("CUPS_SERVER").isEmpty() && !queue().isEmpty(),
             "run through ctest, whose \"cups\" fixture starts the private print server");
    QVERIFY(m_scratch.isValid());
    // This test program links no libcups of its own.
    QVERIFY(!loaded("libcups.so.2"));
}

void TestCupsLoader::brokenModule_data()
{
    QTest::addColumn<QString>("file"); // copied in as tabulino-cups.so; empty: no module at all
    QTest::addColumn<QByteArray>("text"); // or written as its content
    QTest::newRow("nessun modulo") << QString() << QByteArray();
    QTest::newRow("file che non è una libreria") << QString() << QByteArray("non sono una libreria\n");
    QTest::newRow("libreria senza i punti di ingresso") << QStringLiteral(TABULINO_FOREIGN_MODULE) << QByteArray();
    QTest::newRow("libreria di un'altra versione") << QStringLiteral(TABULINO_OLD_MODULE) << QByteArray();
}

void TestCupsLoader::brokenModule()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QVERIFY2(!loaded(QFile::encodeName(QDir(realModuleDir()).filePath(QStringLiteral("tabulino-cups.so")))),
             "the real module is already loaded: run this before the slots that load it");
    const QString dir = m_scratch.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir));
    const QString target = QDir(dir).filePath(QStringLiteral("tabulino-cups.so"));
    if (!file.isEmpty())
        QVERIFY(QFile::copy(file, target));
    else if (!text.isEmpty()) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    printing::setCupsModuleDir(dir);
    QCOMPARE(printing::cupsModulePath(), target);
    for (int call = 0; call < 2; ++call) { // a failed load is tried again, and fails alike
        try {
            printing::defaultDestination();
            QFAIL("a broken module printed");
        } catch (const core::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Il servizio di stampa non è disponibile: ")),
                     qPrintable(e.message()));
            // Why, naming the file that failed.
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        }
    }
}

void TestCupsLoader::realModule()
{
    printing::setCupsModuleDir(realModuleDir());
    try {
        const printing::Destination d = printing::defaultDestination();
        QCOMPARE(d.name, queue());
        const QByteArray pdf("%PDF-1.4\n%%EOF\n");
        const int id = printing::submitPdf(d.name, pdf, QStringLiteral("Tabulino"));
        QVERIFY(id > 0);
        QVERIFY2(!waitForJob(id).isEmpty(), "the job never reached the printer");
    } catch (const core::Error &e) {
        QFAIL(e.what());
    }
}

void TestCupsLoader::errorsCrossTheModule()
{
    printing::setCupsModuleDir(realModuleDir());
    try {
        printing::submitPdf(QStringLiteral("coda-inesistente"), QByteArray("%PDF-1.4\n"), QStringLiteral("Tabulino"));
        QFAIL("a job for a queue that does not exist was accepted");
    } catch (const core::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Stampa non riuscita: ")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("coda-inesistente")));
    }
}

void TestCupsLoader::libcupsOnlyAfterFirstUse()
{
    printing::setCupsModuleDir(realModuleDir());
    try {
        printing::defaultDestination();
    } catch (const core::Error &e) {
        QFAIL(e.what());
    }
    // Not loaded at the start (initTestCase): the module brought it in.
    QVERIFY(loaded("libcups.so.2"));
}

QTEST_GUILESS_MAIN(TestCupsLoader)
#include "tst_cupsloader.moc"
