// Work off the window's thread and the queue of handlers behind it, with work that
// the test itself holds back and lets go.
#include "fixture.h"

#include "core/failure.h"
#include "core/work.h"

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
    void cleanup()
    {
        fixture::waitIdle();
        // The next test counts threads: none of this one's may be left.
        QTRY_COMPARE(core::workThreadsRunning(), 0);
    }

    void idleRunsAtOnce();
    void queuedInOrderAfterTheWork_data();
    void queuedInOrderAfterTheWork();
    void failureShownBeforeTheQueue();
    void goneContextDropsResultAndQueue();
    void busyPointerWhileWorkLasts();
    void busyPointerHeldBeyondTheWork();
    void stuckThreadIsLeftBehind();
    void handlerWaitsOnlyForItsTracks();
    void newerReadSupersedes();
    void supersedingHandlerGoesFirst();
    void oneReadForTwoTracks();
    void threadThatCannotStart();
    void busyPointerForWorkStartedOnTakingIn();
    void partsShownWhileTheReadIsPending();
    void partsOfASupersededReadDropped();
};

void TestWork::idleRunsAtOnce()
{
    QObject context;
    int runs = 0;
    core::ReadTrack track;
    core::runInOrder(&context, {&track}, [&] { ++runs; });
    QCOMPARE(runs, 1);
    QVERIFY(core::idle());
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
    std::vector<std::unique_ptr<core::ReadTrack>> tracks;
    QStringList log;
    std::vector<std::unique_ptr<Gate>> gates;
    for (int i = 0; i < works; ++i) {
        gates.push_back(std::make_unique<Gate>());
        tracks.push_back(std::make_unique<core::ReadTrack>());
        // The result is made on the work's thread, as a folder's names are.
        core::startWork(
            &context, {tracks.back().get()}, [opened = gates.back()->opened, i] { return opened.wait(), QStringLiteral("work %1").arg(i); },
            [&](QString &&done) { log << done; });
    }
    QCOMPARE(core::pendingWork(), works);
    const auto all = [&](auto &&action) {
        switch (works) {
        case 1:
            return core::runInOrder(&context, {tracks[0].get()}, action);
        default:
            return core::runInOrder(&context, {tracks[0].get(), tracks[1].get(), tracks[2].get()}, action);
        }
    };
    all([&] { log << QStringLiteral("first"); });
    all([&] {
        log << QStringLiteral("second");
        // Work started by a queued handler holds the ones after it back in turn.
        auto gate = std::make_shared<Gate>();
        gate->let();
        core::startWork(
            &context, {tracks[0].get()}, [gate] { return gate->opened.wait(), 2; },
            [&](int) { log << QStringLiteral("work of second"); });
    });
    all([&] { log << QStringLiteral("third"); });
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
    core::ReadTrack track;
    bool done = false;
    QStringList seenByQueued;
    core::startWork(
        &context, {&track}, []() -> int { throw core::Error(QStringLiteral("Impossibile leggere la cartella «x».")); },
        [&](int) { done = true; });
    core::runInOrder(&context, {&track}, [&] {
        for (const tk::MessageBoxCall &c : boxes.shown)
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
    core::ReadTrack track;
    Gate gate;
    bool taken = false, queuedForGone = false, queuedForOther = false;
    core::startWork(
        context.get(), {&track}, [opened = gate.opened] { return opened.wait(), 1; }, [&](int) { taken = true; });
    core::runInOrder(context.get(), {&track}, [&] { queuedForGone = true; });
    core::runInOrder(&other, {&track}, [&] { queuedForOther = true; });
    context.reset();
    // Its work no longer counts: what waited behind it runs now.
    QCOMPARE(core::pendingWork(), 0);
    QTRY_VERIFY(queuedForOther);
    QVERIFY(!queuedForGone);
    gate.let();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!taken);
}

void TestWork::busyPointerWhileWorkLasts()
{
    QObject context;
    core::ReadTrack track;
    Gate gate;
    core::startWork(
        &context, {&track}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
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
    // Qt's busy pointer, counted: one show and one hide for the whole stretch.
    int shown = 0, hidden = 0;
    const auto previous = core::setBusyIndicator([&](bool busy) {
        if (busy) {
            ++shown;
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            ++hidden;
            QGuiApplication::restoreOverrideCursor();
        }
    });
    const auto putBack = qScopeGuard([&] { core::setBusyIndicator(previous); });
    std::optional<core::BusyPointerHold> print;
    print.emplace();
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    QObject context;
    core::ReadTrack track;
    Gate gate;
    core::startWork(
        &context, {&track}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    bool ran = false;
    core::runInOrder(&context, {&track}, [&] { ran = true; });
    gate.let();
    fixture::waitIdle();
    QVERIFY(ran);
    QVERIFY(QGuiApplication::overrideCursor());

    print.reset();
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(shown, 1);
    QCOMPARE(hidden, 1);
}

void TestWork::stuckThreadIsLeftBehind()
{
    // The program does not wait for a thread that does not end: the window's
    // thread goes on, and the count tells the program's end to leave it behind.
    Gate gate;
    {
        QObject context;
        core::ReadTrack track;
        core::startWork(
            &context, {&track}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
        QCOMPARE(core::workThreadsRunning(), 1);
    }
    QVERIFY(core::idle());
    QCOMPARE(core::workThreadsRunning(), 1);
    gate.let();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
}

void TestWork::handlerWaitsOnlyForItsTracks()
{
    // A read of the tree holds back what reads the tree, not what uses the file list.
    QObject context;
    core::ReadTrack tree, files;
    Gate gate;
    core::startWork(
        &context, {&tree}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    bool filesHandler = false, treeHandler = false;
    core::runInOrder(&context, {&files}, [&] { filesHandler = true; });
    QVERIFY(filesHandler);
    core::runInOrder(&context, {&tree}, [&] { treeHandler = true; });
    QVERIFY(!treeHandler);
    gate.let();
    fixture::waitIdle();
    QVERIFY(treeHandler);
}

void TestWork::newerReadSupersedes()
{
    // The first read never returns while the test runs: the second one alone counts,
    // and what waited for the first runs after the second, with its result.
    QObject context;
    core::ReadTrack track;
    Gate stuck, second;
    QStringList log;
    core::startWork(
        &context, {&track}, [opened = stuck.opened] { return opened.wait(), QStringLiteral("first read"); },
        [&](QString &&r) { log << r; });
    core::runInOrder(&context, {&track}, [&] { log << QStringLiteral("queued"); });
    core::startWork(
        &context, {&track}, [opened = second.opened] { return opened.wait(), QStringLiteral("second read"); },
        [&](QString &&r) { log << r; });
    QCOMPARE(core::pendingWork(), 1);
    second.let();
    QTRY_VERIFY(core::idle());
    QCOMPARE(log, (QStringList{"second read", "queued"}));
    stuck.let();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(log, (QStringList{"second read", "queued"}));
}

void TestWork::supersedingHandlerGoesFirst()
{
    QObject context;
    core::ReadTrack tree, files;
    Gate stuck;
    QStringList log;
    core::startWork(
        &context, {&files}, [opened = stuck.opened] { return opened.wait(), 0; }, [&](int) { log << "stuck"; });
    core::runInOrder(&context, {&files}, [&] { log << QStringLiteral("append"); });
    QVERIFY(files.pending());
    core::runSuperseding(&context, files, {&tree}, [&] {
        log << QStringLiteral("select");
        core::startWork(
            &context, {&files}, [] { return 1; }, [&](int) { log << QStringLiteral("new read"); });
    });
    fixture::waitIdle();
    QCOMPARE(log, (QStringList{"select", "new read", "append"}));
    stuck.let();
}

void TestWork::oneReadForTwoTracks()
{
    QObject context;
    core::ReadTrack tree, files;
    Gate gate;
    bool treeTook = true, filesTook = false;
    core::startWork(
        &context, {&tree, &files}, [opened = gate.opened] { return opened.wait(), 1; },
        [&](int) {
            treeTook = tree.takingIn();
            filesTook = files.takingIn();
        });
    QCOMPARE(core::pendingWork(), 1);
    // A newer read of the tree alone: the first is still the file list's newest.
    bool newerTook = false;
    core::startWork(
        &context, {&tree}, [] { return 2; }, [&](int) { newerTook = tree.takingIn(); });
    QCOMPARE(core::pendingWork(), 2);
    QTRY_VERIFY(newerTook);
    QCOMPARE(core::pendingWork(), 1);
    gate.let();
    fixture::waitIdle();
    QVERIFY(!treeTook);
    QVERIFY(filesTook);
    QVERIFY(!files.pending());
}

void TestWork::threadThatCannotStart()
{
    QObject context;
    core::ReadTrack track;
    Gate gate;
    core::startWork(
        &context, {&track}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    core::testing::failThreadStarts(1);
    bool started = true;
    try {
        core::startWork(
            &context, {&track}, [] { return 2; }, [](int) {});
    } catch (const core::Error &e) {
        started = false;
        QVERIFY2(e.message().startsWith(QStringLiteral("Impossibile avviare")), qPrintable(e.message()));
    }
    QVERIFY(!started);
    // As before the attempt: the first read still pending and counted, one thread.
    QCOMPARE(core::pendingWork(), 1);
    QVERIFY(track.pending());
    QCOMPARE(core::workThreadsRunning(), 1);
    gate.let();
    fixture::waitIdle();
    QVERIFY(!track.pending());
}

void TestWork::busyPointerForWorkStartedOnTakingIn()
{
    QObject context;
    core::ReadTrack track;
    Gate first, second;
    core::startWork(
        &context, {&track}, [opened = first.opened] { return opened.wait(), 1; },
        [&](int) {
            core::startWork(
                &context, {&track}, [opened = second.opened] { return opened.wait(), 2; }, [](int) {});
        });
    first.let();
    QTRY_COMPARE(core::pendingWork(), 1);
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    second.let();
    fixture::waitIdle();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWork::partsShownWhileTheReadIsPending()
{
    // Each part is shown in order, on the window's thread, while the handlers that
    // wait for the read still wait; then the result, then the handlers.
    QObject context;
    core::ReadTrack track;
    Gate gate;
    QStringList log;
    bool pendingWhileShown = false, takingInWhileShown = false;
    core::startWorkShowing<QString>(
        &context, {&track},
        [opened = gate.opened](const std::function<void(QString &&)> &progress) {
            progress(QStringLiteral("part 1"));
            progress(QStringLiteral("part 2"));
            opened.wait();
            return QStringLiteral("whole");
        },
        [&](QString &&part) {
            log << part;
            pendingWhileShown = track.pending();
            takingInWhileShown = track.takingIn();
        },
        [&](QString &&whole) { log << whole; });
    core::runInOrder(&context, {&track}, [&] { log << QStringLiteral("queued"); });
    QTRY_COMPARE(log.size(), 2);
    QCOMPARE(log, (QStringList{"part 1", "part 2"}));
    QVERIFY(pendingWhileShown);
    QVERIFY(takingInWhileShown);
    gate.let();
    fixture::waitIdle();
    QCOMPARE(log, (QStringList{"part 1", "part 2", "whole", "queued"}));
}

void TestWork::partsOfASupersededReadDropped()
{
    // A part that arrives once a newer read has been asked for is not shown.
    QObject context;
    core::ReadTrack track;
    Gate gate;
    QStringList log;
    core::startWorkShowing<QString>(
        &context, {&track},
        [opened = gate.opened](const std::function<void(QString &&)> &progress) {
            opened.wait();
            progress(QStringLiteral("old part"));
            return QStringLiteral("old whole");
        },
        [&](QString &&part) { log << part; }, [&](QString &&whole) { log << whole; });
    core::startWork(
        &context, {&track}, [] { return QStringLiteral("new whole"); }, [&](QString &&whole) { log << whole; });
    gate.let();
    fixture::waitIdle();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList{"new whole"});
}

QTEST_MAIN(TestWork)
#include "tst_work.moc"
