// Work off the window's thread and the queue of handlers behind it, with work that
// the test itself holds back and lets go.
#include "fixture.h"

#include "toolkit/failure.h"
#include "toolkit/work.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <optional>

#include <future>
#include <memory>

namespace {

// Work that ends when the test says so.
struct Gate
{
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    void let() { open.set_value(); }
};

} // namespace

class TestWork : public QObject
{
    Q_OBJECT
    fixture::MessageBoxes boxes;

private slots:
    void init() { boxes.shown.clear(); }
    void cleanup() { fixture::waitIdle(); }

    void idleRunsAtOnce();
    void queuedInOrderAfterTheWork_data();
    void queuedInOrderAfterTheWork();
    void failureShownBeforeTheQueue();
    void goneContextDropsResultAndQueue();
    void busyPointerWhileWorkLasts();
    void busyPointerHeldBeyondTheWork();
    void stuckThreadIsLeftBehind();
};

void TestWork::idleRunsAtOnce()
{
    QObject context;
    int runs = 0;
    tk::runInOrder(&context, [&] { ++runs; });
    QCOMPARE(runs, 1);
    QVERIFY(tk::idle());
}

void TestWork::queuedInOrderAfterTheWork_data()
{
    QTest::addColumn<int>("works");
    QTest::newRow("one piece of work") << 1;
    QTest::newRow("three pieces, let go in reverse") << 3;
}

void TestWork::queuedInOrderAfterTheWork()
{
    QFETCH(int, works);
    QObject context;
    QStringList log;
    std::vector<std::unique_ptr<Gate>> gates;
    for (int i = 0; i < works; ++i) {
        gates.push_back(std::make_unique<Gate>());
        // The result is made on the work's thread, as a folder's names are.
        tk::startWork(
            &context, [opened = gates.back()->opened, i] { return opened.wait(), QStringLiteral("work %1").arg(i); },
            [&](QString &&done) { log << done; });
    }
    QCOMPARE(tk::pendingWork(), works);
    tk::runInOrder(&context, [&] { log << QStringLiteral("first"); });
    tk::runInOrder(&context, [&] {
        log << QStringLiteral("second");
        // Work started by a queued handler holds the ones after it back in turn.
        auto gate = std::make_shared<Gate>();
        gate->let();
        tk::startWork(
            &context, [gate] { return gate->opened.wait(), 2; }, [&](int) { log << QStringLiteral("work of second"); });
    });
    tk::runInOrder(&context, [&] { log << QStringLiteral("third"); });
    QTest::qWait(20);
    QVERIFY2(!log.contains(QStringLiteral("first")), "a handler ran before the work it waits for");
    for (int i = works - 1; i >= 0; --i)
        gates[size_t(i)]->let();
    fixture::waitIdle();
    QStringList expected;
    for (int i = works - 1; i >= 0; --i)
        expected << QStringLiteral("work %1").arg(i);
    expected << "first"
             << "second"
             << "work of second"
             << "third";
    // Work results arrive as they end; the handlers keep the order they were asked in.
    QCOMPARE(log.mid(works), expected.mid(works));
    QCOMPARE(QSet<QString>(log.begin(), log.begin() + works),
             QSet<QString>(expected.begin(), expected.begin() + works));
}

void TestWork::failureShownBeforeTheQueue()
{
    QObject context;
    bool done = false;
    QStringList seenByQueued;
    tk::startWork(
        &context, []() -> int { throw tk::Error(QStringLiteral("Impossibile leggere la cartella «x».")); },
        [&](int) { done = true; });
    tk::runInOrder(&context, [&] {
        for (const tk::MsgBoxCall &c : boxes.shown)
            seenByQueued << c.prompt;
    });
    fixture::waitIdle();
    QVERIFY(!done);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
    QCOMPARE(seenByQueued, QStringList{"Impossibile leggere la cartella «x»."});
}

void TestWork::goneContextDropsResultAndQueue()
{
    auto context = std::make_unique<QObject>();
    QObject other;
    Gate gate;
    bool taken = false, queuedForGone = false, queuedForOther = false;
    tk::startWork(
        context.get(), [opened = gate.opened] { return opened.wait(), 1; }, [&](int) { taken = true; });
    tk::runInOrder(context.get(), [&] { queuedForGone = true; });
    tk::runInOrder(&other, [&] { queuedForOther = true; });
    context.reset();
    // Its work no longer counts: what waited behind it runs now.
    QCOMPARE(tk::pendingWork(), 0);
    QTRY_VERIFY(queuedForOther);
    QVERIFY(!queuedForGone);
    gate.let();
    QTRY_COMPARE(tk::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!taken);
}

void TestWork::busyPointerWhileWorkLasts()
{
    QObject context;
    Gate gate;
    tk::startWork(
        &context, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    gate.let();
    fixture::waitIdle();
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A print being sent holds the pointer without holding the queued handlers back;
// work that ends meanwhile does not take the pointer away from it.
void TestWork::busyPointerHeldBeyondTheWork()
{
    std::optional<tk::BusyPointerHold> print;
    print.emplace();
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    QObject context;
    Gate gate;
    tk::startWork(
        &context, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    bool ran = false;
    tk::runInOrder(&context, [&] { ran = true; });
    gate.let();
    fixture::waitIdle();
    QVERIFY(ran);
    QVERIFY(QGuiApplication::overrideCursor());

    print.reset();
    QVERIFY(!QGuiApplication::overrideCursor());
    // Nothing left over: exactly one pointer had been set.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWork::stuckThreadIsLeftBehind()
{
    // The program does not wait for a thread that does not end: the window's
    // thread goes on, and the count tells the program's end to leave it behind.
    Gate gate;
    {
        QObject context;
        tk::startWork(
            &context, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
        QCOMPARE(tk::workThreadsRunning(), 1);
    }
    QVERIFY(tk::idle());
    QCOMPARE(tk::workThreadsRunning(), 1);
    gate.let();
    QTRY_COMPARE(tk::workThreadsRunning(), 0);
}

QTEST_MAIN(TestWork)
#include "tst_work.moc"
