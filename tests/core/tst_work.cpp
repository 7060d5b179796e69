// Work off the window's thread and the queue of handlers behind it, with work that
// the test itself holds back and lets go.
#include "fixture.h"

#include "core/failure.h"
#include "core/stop.h"
#include "core/work.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <optional>

#include <atomic>
#include <future>
#include <thread>
#include <memory>

namespace {

// Work that ends when the test says so.
struct Gate
{
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    void let() { open.set_value(); }
};

// A newer read of `track`, of a folder of its own.
core::ReadRef ask(core::ReadTrack &track)
{
    static int folders = 0;
    return track.ask(QStringLiteral("/cartella%1").arg(++folders));
}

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
    void abandonedReadServesItsActions();
    void abandonedReadBound_data();
    void abandonedReadBound();
    void unneededReadStops();
    void stuckReadsBounded();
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
    core::runInOrder(&context, {track.newest()}, [&] { ++runs; });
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
            &context, {ask(*tracks.back())}, [opened = gates.back()->opened, i] { return opened.wait(), QStringLiteral("work %1").arg(i); },
            [&](QString &&done) { log << done; });
    }
    QCOMPARE(core::pendingWork(), works);
    const auto all = [&](auto &&action) {
        switch (works) {
        case 1:
            return core::runInOrder(&context, {tracks[0]->newest()}, action);
        default:
            return core::runInOrder(&context, {tracks[0]->newest(), tracks[1]->newest(), tracks[2]->newest()}, action);
        }
    };
    all([&] { log << QStringLiteral("first"); });
    // A read asked for at a click and started when its handler runs holds the
    // handlers clicked after it back in turn.
    core::ReadRef secondsRead;
    all([&] {
        log << QStringLiteral("second");
        auto gate = std::make_shared<Gate>();
        gate->let();
        core::startWork(
            &context, {secondsRead}, [gate] { return gate->opened.wait(), 2; },
            [&](int) { log << QStringLiteral("work of second"); });
    });
    secondsRead = ask(*tracks[0]);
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
        &context, {ask(track)}, []() -> int { throw core::Error(QStringLiteral("Impossibile leggere la cartella «x».")); },
        [&](int) { done = true; });
    core::runInOrder(&context, {track.newest()}, [&] {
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
        context.get(), {ask(track)}, [opened = gate.opened] { return opened.wait(), 1; }, [&](int) { taken = true; });
    core::runInOrder(context.get(), {track.newest()}, [&] { queuedForGone = true; });
    core::runInOrder(&other, {track.newest()}, [&] { queuedForOther = true; });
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
        &context, {ask(track)}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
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
        &context, {ask(track)}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    bool ran = false;
    core::runInOrder(&context, {track.newest()}, [&] { ran = true; });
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
            &context, {ask(track)}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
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
        &context, {ask(tree)}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    bool filesHandler = false, treeHandler = false;
    core::runInOrder(&context, {files.newest()}, [&] { filesHandler = true; });
    QVERIFY(filesHandler);
    core::runInOrder(&context, {tree.newest()}, [&] { treeHandler = true; });
    QVERIFY(!treeHandler);
    gate.let();
    fixture::waitIdle();
    QVERIFY(treeHandler);
}

void TestWork::abandonedReadServesItsActions()
{
    // The action recorded the first read; the view shows the newest read that came
    // in; the action runs with the first read's result once it comes.
    QObject context;
    core::ReadTrack track;
    Gate first, second;
    QStringList log;
    const auto done = [&](QString &&r) {
        track.arriving()->keep(r);
        log << r + (track.takingIn() ? QStringLiteral(" shown") : QString());
    };
    core::startWork(
        &context, {ask(track)}, [opened = first.opened] { return opened.wait(), QStringLiteral("first read"); }, done);
    const core::ReadRef recorded = track.newest();
    core::runInOrder(&context, {recorded}, [&] { log << QStringLiteral("queued with ") + *recorded->result<QString>(); });
    core::startWork(
        &context, {ask(track)}, [opened = second.opened] { return opened.wait(), QStringLiteral("second read"); }, done);
    second.let();
    QTRY_COMPARE(log, QStringList{"second read shown"});
    QVERIFY(!core::idle());
    first.let();
    fixture::waitIdle();
    QCOMPARE(log, (QStringList{"second read shown", "first read", "queued with first read"}));
}

void TestWork::abandonedReadBound_data()
{
    QTest::addColumn<bool>("comes"); // the abandoned read comes in within its bound
    QTest::addColumn<QStringList>("log");
    QTest::newRow("in within the bound: all, in order")
        << true << QStringList{"add /a", "print", "add /b", "clear", "print"};
    QTest::newRow("never in: its action and the print behind it dropped")
        << false << QStringList{"add /b", "clear", "print"};
}

void TestWork::abandonedReadBound()
{
    QFETCH(bool, comes);
    QFETCH(QStringList, log);
    core::testing::setAbandonedReadBound(500);
    const auto restore = qScopeGuard([] { core::testing::setAbandonedReadBound(core::AbandonedReadBoundMs); });
    QObject context;
    core::ReadTrack files;
    Gate gate;
    QStringList ran;
    const auto listing = [&](const char *folder) {
        core::startWork(
            &context, {files.ask(QString::fromLatin1(folder))},
            [opened = gate.opened, stuck = folder[1] == 'a'] {
                if (stuck)
                    opened.wait();
                return 0;
            },
            [&, folder](int) { files.arriving()->keep(QString::fromLatin1(folder)); });
    };
    const auto add = [&] {
        const core::ReadRef read = files.newest();
        core::runInOrder(&context, {read}, [&ran, read] { ran << QStringLiteral("add ") + *read->result<QString>(); },
                       {QStringLiteral("Aggiungi alla lista >>>"), read->folder(), core::ListEffect::Adds, {}, {}});
    };
    const auto other = [&](const char *name, core::ListEffect effect) {
        core::runInOrder(&context, {}, [&ran, name] { ran << QString::fromLatin1(name); },
                       {QStringLiteral("Stampa"), {}, effect, {}, {}});
    };
    listing("/a");
    add();
    other("print", core::ListEffect::Uses);
    listing("/b");
    add();
    other("clear", core::ListEffect::Clears);
    other("print", core::ListEffect::Uses);
    if (comes)
        gate.let();
    fixture::waitIdle();
    QCOMPARE(ran, log);
    if (comes) {
        QVERIFY(boxes.shown.isEmpty());
        return;
    }
    // One box tells of both, by button and folder.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
    QVERIFY2(boxes.shown[0].prompt.endsWith(QStringLiteral("\n«Aggiungi alla lista >>>» per la cartella «/a»\n«Stampa»")),
             qPrintable(boxes.shown[0].prompt));
    // Come later, it is ignored.
    gate.let();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(ran, log);
}

void TestWork::unneededReadStops()
{
    // A read nobody waits for, abandoned, stops at its next step without being let go.
    QObject context;
    core::ReadTrack track;
    std::atomic<bool> started{false};
    bool done = false;
    core::startWork(
        &context, {ask(track)},
        [&started] {
            started = true;
            for (;;) {
                core::stopPoint(core::workStop());
                std::this_thread::yield();
            }
            return 0;
        },
        [&](int) { done = true; });
    QTRY_VERIFY(started);
    core::startWork(
        &context, {ask(track)}, [] { return 1; }, [](int) {});
    fixture::waitIdle();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QVERIFY(!done);
    QVERIFY(boxes.shown.isEmpty());
}

void TestWork::stuckReadsBounded()
{
    // Reads that never return, each abandoned for the next: beyond the limit a new
    // folder is refused, while a stuck folder asked for again takes its thread over.
    QObject context;
    core::ReadTrack track;
    Gate gate;
    QStringList shown;
    const auto start = [&](const QString &folder) {
        core::startWork(
            &context, {track.ask(folder)}, [opened = gate.opened] { return opened.wait(), 0; },
            [&, folder](int) {
                if (track.takingIn())
                    shown << folder;
            });
    };
    for (int i = 0; i <= core::StuckReadLimit; ++i)
        start(QStringLiteral("/fermo%1").arg(i));
    QCOMPARE(core::stuckReads(), core::StuckReadLimit);
    QString refusal;
    try {
        start(QStringLiteral("/altra"));
    } catch (const core::Error &e) {
        refusal = e.message();
    }
    QVERIFY2(refusal.startsWith(QStringLiteral("Troppe cartelle non rispondono")), qPrintable(refusal));
    QCOMPARE(core::workThreadsRunning(), core::StuckReadLimit + 1);
    start(QStringLiteral("/fermo3"));
    QCOMPARE(core::workThreadsRunning(), core::StuckReadLimit + 1);
    gate.let();
    fixture::waitIdle();
    QCOMPARE(shown, QStringList{"/fermo3"});
}

void TestWork::oneReadForTwoTracks()
{
    QObject context;
    core::ReadTrack tree, files;
    Gate gate;
    bool treeTook = true, filesTook = false;
    core::startWork(
        &context, {ask(tree), ask(files)}, [opened = gate.opened] { return opened.wait(), 1; },
        [&](int) {
            treeTook = tree.takingIn();
            filesTook = files.takingIn();
        });
    QCOMPARE(core::pendingWork(), 1);
    // A newer read of the tree alone: the first is still the file list's newest.
    bool newerTook = false;
    core::startWork(
        &context, {ask(tree)}, [] { return 2; }, [&](int) { newerTook = tree.takingIn(); });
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
        &context, {ask(track)}, [opened = gate.opened] { return opened.wait(), 1; }, [](int) {});
    core::testing::failThreadStarts(1);
    bool started = true;
    try {
        core::startWork(
            &context, {ask(track)}, [] { return 2; }, [](int) {});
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
        &context, {ask(track)}, [opened = first.opened] { return opened.wait(), 1; },
        [&](int) {
            core::startWork(
                &context, {ask(track)}, [opened = second.opened] { return opened.wait(), 2; }, [](int) {});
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
        &context, {ask(track)},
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
    core::runInOrder(&context, {track.newest()}, [&] { log << QStringLiteral("queued"); });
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
        &context, {ask(track)},
        [opened = gate.opened](const std::function<void(QString &&)> &progress) {
            opened.wait();
            progress(QStringLiteral("old part"));
            return QStringLiteral("old whole");
        },
        [&](QString &&part) { log << part; }, [&](QString &&whole) { log << whole; });
    core::startWork(
        &context, {ask(track)}, [] { return QStringLiteral("new whole"); }, [&](QString &&whole) { log << whole; });
    gate.let();
    fixture::waitIdle();
    QTRY_COMPARE(core::workThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList{"new whole"});
}

QTEST_MAIN(TestWork)
#include "tst_work.moc"
