#pragma once

#include "core/stop.h"

#include <QObject>
#include <QString>

#include <any>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

// The one way the program works off the window's thread: folder reads, print sends,
// the preparation at start, the session bus, freeing large lists.
//
// Each piece of work runs on a detached thread of its own (runAside), never on a
// pool: a pool's threads are joined when the program ends, and its size is a limit,
// so a read stuck on a share whose server is gone would hold the program's end. A
// detached thread holds neither. Its result comes back to the window's thread
// through handBack and is taken in there.
//
// Reads of a view (the folder tree, the file list) are ViewReads on that view's
// ReadTrack. The actions that depend on a view record, at their click, the view's
// newest read (asked for, running or in) and run with that read's result, in click
// order (runInOrder): the result is the one instant reads would give, whatever was
// clicked meanwhile. A read is abandoned once a newer read of its view is asked
// for: the view shows the newest read that has come in, and an abandoned read that
// no action waits for is given up and asked to stop. One that actions wait for,
// with more actions queued behind them, has AbandonedReadBoundMs from its
// abandonment (or its start, if later): if it is not in by then, those actions are
// dropped, and so is every "uses the list" action after a dropped "adds to the
// list" one, until one clears it; the user is told of them all in one box.

namespace detail {
struct Job;
struct TrackState;
struct ReadAccess;
} // namespace detail

class StopSignal;

// How long actions wait for a read the user has moved on from, with more actions
// queued behind them: longer than a slow share takes to answer.
constexpr int AbandonedReadBoundMs = 10000;
// Reads whose threads have not returned though nobody needs them any more: beyond
// this, a new read is refused. Each holds a thread and a descriptor.
constexpr int StuckReadLimit = 16;

// One read of a view, from the click that asks for it. Window's thread only.
class ViewRead
{
public:
    // The folder it reads, as the user sees it (for messages).
    const QString &folder() const { return m_folder; }
    // The folder its work really reads, set before the work starts: a read asked for
    // at a click may learn its folder only when its turn comes (a "Seleziona" whose
    // tree read failed reads the folder before it). Reads of the same folder are
    // matched by it.
    void setFolder(const QString &folder) { m_folder = folder; }
    // Its result is known: it came in, or it failed and the read before it on its
    // view is in.
    bool in() const;
    // Given up: nobody needs it, or it was not in within its bound.
    bool givenUp() const;
    // What its view kept of it (keep); for a failed read, what the read before it
    // kept. Null while not in, or if nothing of that type was kept.
    template<class T> const T *result() const
    {
        const std::any *r = resolved();
        return r ? std::any_cast<T>(r) : nullptr;
    }
    // From the view's `done`: what the actions that recorded this read use.
    void keep(std::any value) { m_result = std::move(value); }

private:
    friend struct detail::ReadAccess;
    enum class State { Asked, Running, Done, Failed, GivenUp };
    const std::any *resolved() const;
    void resolve() const;

    QString m_folder;
    quint64 m_number = 0;
    mutable State m_state = State::Asked;
    mutable std::any m_result;
    mutable std::shared_ptr<ViewRead> m_previous; // what a failure falls back on
    std::shared_ptr<detail::TrackState> m_track;
    std::weak_ptr<detail::Job> m_job;
    qint64 m_waitFrom = -1; // abandoned: when its bound starts (ms, monotonic)
};
using ReadRef = std::shared_ptr<ViewRead>;

// The reads of one view. Window's thread only.
class ReadTrack
{
public:
    ReadTrack();
    ~ReadTrack();
    ReadTrack(const ReadTrack &) = delete;
    ReadTrack &operator=(const ReadTrack &) = delete;

    // The read an action clicked now depends on.
    const ReadRef &newest() const { return m_newest; }
    // Asks for a newer read of `folder`, to be started with startWork: the newest
    // one before it is abandoned.
    ReadRef ask(const QString &folder);
    // Its newest read is not in yet.
    bool pending() const;
    // Within the `done` of work started with a read of this track: that read.
    ViewRead *arriving() const;
    // ... and it is newer than what the view shows, so the view shows it.
    bool takingIn() const;

private:
    friend struct detail::ReadAccess;
    std::shared_ptr<detail::TrackState> m_state;
    ReadRef m_newest;
};

// Shows or hides the busy pointer: the widgets install Qt's (core::installWidgetHooks).
// Returns the one it replaces.
std::function<void(bool busy)> setBusyIndicator(std::function<void(bool busy)> indicator);

// The busy pointer for work the handlers need not wait for (a print being sent):
// shown after the same delay while a hold lives, as for pending reads. Window's
// thread only.
class BusyPointerHold
{
public:
    BusyPointerHold();
    ~BusyPointerHold();
    BusyPointerHold(const BusyPointerHold &) = delete;
    BusyPointerHold &operator=(const BusyPointerHold &) = delete;
};

// Reads started and not yet taken in or given up. Window's thread only.
int pendingWork();
// No pending read and no queued handler. Window's thread only.
bool idle();
// Threads started by runAside still running, stuck ones included. Any thread.
int workThreadsRunning();
// Reads given up whose threads have not returned. Window's thread only.
int stuckReads();

// Runs `body` on a detached thread, counted by workThreadsRunning. Window's thread.
// Throws core::Error when no thread can be started; nothing has been started then.
void runAside(std::function<void()> body);
// From any thread: runs `call` on the window's thread, after what is queued there.
void handBack(std::function<void()> call);

// What an action does to the print list, for the actions dropped behind it.
enum class ListEffect { None, Adds, Uses, Clears };

// An action as the user is told of it when it is dropped.
struct ActionInfo
{
    QString name; // its button's text
    QString folder; // the folder it acts on; empty for none
    ListEffect effect = ListEffect::None;
    std::vector<ReadRef> asks; // reads it starts when it runs: given up with it
    std::function<void()> dropped; // called when it is dropped
};

// Runs `action` at once if nothing is queued and every read in `waitsFor` is in,
// else after the handlers queued before it, once they are; dropped if `context` is
// gone by then, or as the rule above says. Failures are shown as for any handler.
void runInOrder(QObject *context, std::vector<ReadRef> waitsFor, std::function<void()> action, ActionInfo info = {});
// A handler runs later than the click that asked for it: one queued by runInOrder,
// or the taking in of a read. What it shows then may meet typing meant for another
// control.
bool runningLate();

// Within work started by startWork: the signal that asks it to stop (null elsewhere).
StopSignal *workStop();

namespace testing {
// Makes the next `count` calls of runAside fail as if the system had no thread to
// give (tests only).
void failThreadStarts(int count);
// Sets the bound of abandoned reads (tests only).
void setAbandonedReadBound(int ms);
} // namespace testing

namespace detail {

struct Job
{
    std::exception_ptr failure; // written by the work's thread before hand-back
    std::function<void(std::exception_ptr)> finish;
    std::vector<ReadRef> reads; // one for each view it reads; window's thread only
    std::shared_ptr<StopSignal> stop;
    bool counted = false; // holds its reads' handlers; window's thread only
    bool busy = false; // shows the busy pointer; window's thread only
    bool returned = false; // its thread has handed it back; window's thread only
    QMetaObject::Connection watch; // the context's end, which drops the job

    ~Job();
};

// The stop signal of the work that runs on this thread.
void setWorkStop(StopSignal *stop);
// Before a job is started for `reads`: a job of the same views and folders that
// nobody needs any more and has not returned, taken over by them for `context`
// (true), or nothing. Throws core::Error when
// too many reads are stuck.
bool adoptStuck(QObject *context, const std::vector<ReadRef> &reads);
// A job that cannot start: its reads fail.
void failReads(const std::vector<ReadRef> &reads);
// Registers a job launched for `context` with `reads`.
void beginJob(const std::shared_ptr<Job> &job, QObject *context, std::vector<ReadRef> reads);
// From the work's thread: hands the job back to the window's thread.
void deliver(std::shared_ptr<Job> job);
// From the work's thread: runs `show` on the window's thread, as the job's `done`
// would run, if the job still counts then. Its reads stay pending.
void deliverProgress(std::shared_ptr<Job> job, std::function<void()> show);

} // namespace detail

// Runs `work(progress)` off the window's thread for `reads` (asked on their tracks
// and not started yet), then `done(result)` on the window's thread, unless
// `context` has gone or every one of `reads` has been given up meanwhile; `done`
// keeps what actions need (ReadTrack::arriving) and shows it where the view shows
// it (ReadTrack::takingIn). The result is moved from one thread to the other, never
// shared. Meanwhile `progress(part)`, called from the work, runs `shown(part)` on
// the window's thread on the same terms, in order and before `done`. A core::Error
// thrown by `work` is shown to the user as a handler's failure would be, and `done`
// is not called; the reads then fall back on the reads before them. The work may
// stop early when nobody needs it (workStop). A read of a folder whose read of the
// same view is stuck takes that read's thread over. Throws core::Error, with the
// reads failed, when the work cannot be started.
template<class Part, class Work, class Shown, class Done>
void startWorkShowing(QObject *context, std::vector<ReadRef> reads, Work &&work, Shown &&shown, Done &&done)
{
    using Progress = std::function<void(Part &&)>;
    using Result = std::invoke_result_t<Work &, const Progress &>;
    try {
        if (detail::adoptStuck(context, reads))
            return;
    } catch (...) {
        detail::failReads(reads);
        throw;
    }
    auto result = std::make_shared<std::optional<Result>>();
    auto job = std::make_shared<detail::Job>();
    job->stop = std::make_shared<StopSignal>();
    job->finish = [result, done = std::forward<Done>(done)](std::exception_ptr failure) mutable {
        if (failure)
            std::rethrow_exception(failure);
        done(std::move(**result));
    };
    auto show = std::make_shared<std::decay_t<Shown>>(std::forward<Shown>(shown));
    // The thread first: if it cannot start, nothing has changed but the failed reads.
    try {
        runAside([job, result, show, stop = job->stop, work = std::forward<Work>(work)]() mutable {
            const Progress progress = [&job, &show](Part &&part) {
                detail::deliverProgress(job, [show, part = std::make_shared<Part>(std::move(part))] {
                    (*show)(std::move(*part));
                });
            };
            detail::setWorkStop(stop.get());
            try {
                result->emplace(work(progress));
            } catch (...) {
                job->failure = std::current_exception();
            }
            detail::setWorkStop(nullptr);
            detail::deliver(std::move(job));
        });
    } catch (...) {
        detail::failReads(reads);
        throw;
    }
    // The result comes back through the window's event queue, so after this.
    detail::beginJob(job, context, std::move(reads));
}

// As startWorkShowing, for work that shows nothing before its result: `work()`.
template<class Work, class Done>
void startWork(QObject *context, std::vector<ReadRef> reads, Work &&work, Done &&done)
{
    struct Nothing
    { };
    startWorkShowing<Nothing>(
        context, std::move(reads), [work = std::forward<Work>(work)](const auto &) mutable { return work(); },
        [](Nothing &&) {}, std::forward<Done>(done));
}

} // namespace core
