// A document written on one thread and read on another while it is written, with
// little room between them: every byte arrives in order, the writer's failure comes
// after its bytes, and a reader that stops ends the writer.
#include "printing/documentpipe.h"

#include "core/failure.h"

#include <QBuffer>
#include <QTest>

#include <thread>

class TestDocumentPipe : public QObject
{
    Q_OBJECT
private slots:
    void everyByteInOrder_data();
    void everyByteInOrder();
    void readerThatStopsEndsTheWriter();
};

void TestDocumentPipe::everyByteInOrder_data()
{
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("failsAtTheEnd");
    QTest::newRow("nothing") << 0 << false;
    QTest::newRow("less than a chunk") << 10 << false;
    QTest::newRow("many times the room") << 20000 << false;
    QTest::newRow("failing after many bytes") << 20000 << true;
}

void TestDocumentPipe::everyByteInOrder()
{
    QFETCH(int, writes);
    QFETCH(bool, failsAtTheEnd);
    QByteArray written;
    for (int i = 0; i < writes; ++i)
        written += "riga " + QByteArray::number(i) + '\n';

    // Less room than the document: the writer waits for the reader again and again.
    printing::DocumentPipe pipe(100 * 1024);
    bool refused = false;
    std::thread writer([&] {
        pipe.produce([&](QIODevice &out) {
            for (qsizetype at = 0; at < written.size(); at += 7)
                refused |= out.write(written.constData() + at, std::min<qsizetype>(7, written.size() - at)) < 0;
            if (failsAtTheEnd)
                throw core::Error(QStringLiteral("finito male"));
        });
    });
    QBuffer read;
    read.open(QIODevice::WriteOnly);
    QString failure;
    try {
        pipe.drainInto(read);
    } catch (const core::Error &e) {
        failure = e.message();
    }
    writer.join();
    QVERIFY(!refused);
    QCOMPARE(read.data().size(), written.size());
    QVERIFY(read.data() == written);
    QCOMPARE(failure, failsAtTheEnd ? QStringLiteral("finito male") : QString());
}

// Takes the first bytes, then refuses.
class RefusingDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return taken++ == 0 ? size : -1; }
    int taken = 0;
};

void TestDocumentPipe::readerThatStopsEndsTheWriter()
{
    printing::DocumentPipe pipe(64 * 1024);
    bool writeFailed = false;
    std::thread writer([&] {
        pipe.produce([&](QIODevice &out) {
            // A writer that would go on for ever unless its device fails.
            const QByteArray line(1000, 'x');
            while (out.write(line) == line.size()) { }
            writeFailed = true;
        });
    });
    RefusingDevice to;
    to.open(QIODevice::WriteOnly);
    pipe.drainInto(to);
    writer.join();
    QVERIFY(writeFailed);
}

QTEST_MAIN(TestDocumentPipe)
#include "tst_documentpipe.moc"
