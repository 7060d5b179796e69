#pragma once

#include <QObject>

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
// so a read stuck on a share whose server is gone would hold the program's end and,
// a few stuck reads later, every new read. A detached thread holds neither. Its
// result comes back to the window's thread through handBack and is taken in there.
//
// Reads of a view (the folder tree, the file list) run on that view's ReadTrack:
// only the newest read of a track counts. While it is pending, the handlers that
// depend on the view wait in one first-in first-out queue (runInOrder) and run once
// it has been taken in, so each sees the results of the reads asked for before it,
// as if every read had been instant. A newer read of the same view supersedes the
// older one: the older one's result is dropped when it comes, and it no longer
// holds anything back, so a read that never returns traps nobody.

namespace detail {
struct Job;
struct TrackAccess;
} // namespace detail

// The reads of one view. Window's thread only.
class ReadTrack
{
public:
    ReadTrack() = default;
    ~ReadTrack();
    ReadTrack(const ReadTrack &) = delete;
    ReadTrack &operator=(const ReadTrack &) = delete;

    // Its newest read has not been taken in yet.
    bool pending() const { return m_current != nullptr; }
    // Within the `done` of work started on this track: the result is this track's
    // newest read (work started on two tracks may be newest on one of them only).
    bool takingIn() const;

private:
    friend struct detail::TrackAccess;
    detail::Job *m_current = nullptr;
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

// Reads started and not yet taken in or superseded. Window's thread only.
int pendingWork();
// No pending read and no queued handler. Window's thread only.
bool idle();
// Threads started by runAside still running, stuck ones included. Any thread.
int workThreadsRunning();

// Runs `body` on a detached thread, counted by workThreadsRunning. Window's thread.
// Throws core::Error when no thread can be started; nothing has been started then.
void runAside(std::function<void()> body);
// From any thread: runs `call` on the window's thread, after what is queued there.
void handBack(std::function<void()> call);

// Runs `action` at once if nothing it waits for is pending and no handler is queued,
// else after the handlers queued before it, once none of `waitsFor` is pending;
// dropped if `context` is gone by then. Failures are shown as for any handler.
void runInOrder(QObject *context, std::initializer_list<const ReadTrack *> waitsFor, std::function<void()> action);
// For an action that starts a newer read of `superseded`: the read pending there,
// if any, no longer counts, and the action goes ahead of every queued handler, so
// that those which waited for the old read see the new one's result instead.
// Otherwise as runInOrder.
void runSuperseding(QObject *context, ReadTrack &superseded, std::initializer_list<const ReadTrack *> waitsFor,
                    std::function<void()> action);

namespace testing {
// Makes the next `count` calls of runAside fail as if the system had no thread to
// give (tests only).
void failThreadStarts(int count);
} // namespace testing

namespace detail {

struct Job
{
    std::exception_ptr failure; // written by the work's thread before hand-back
    std::function<void(std::exception_ptr)> finish;
    std::vector<ReadTrack *> tracks; // where it is the newest read; window's thread only
    bool counted = false; // holds its tracks' handlers; window's thread only
    bool busy = false; // shows the busy pointer; window's thread only
    QMetaObject::Connection watch; // the context's end, which drops the job

    ~Job();
};

// Registers a job launched for `context` on `tracks` (superseding their reads).
void beginJob(const std::shared_ptr<Job> &job, QObject *context, std::initializer_list<ReadTrack *> tracks);
// From the work's thread: hands the job back to the window's thread.
void deliver(std::shared_ptr<Job> job);
// From the work's thread: runs `show` on the window's thread, as the job's `done`
// would run, if the job still counts then. Its tracks stay pending.
void deliverProgress(std::shared_ptr<Job> job, std::function<void()> show);

} // namespace detail

// Runs `work(progress)` off the window's thread, then `done(result)` on the window's
// thread, unless `context` has gone or every track the work was started on has had a
// newer read meanwhile. The result is moved from one thread to the other, never
// shared. Meanwhile `progress(part)`, called from the work, runs `shown(part)` on the
// window's thread on the same terms, in order and before `done`; the tracks stay
// pending until `done` (ReadTrack::takingIn tells in `shown` too where the work is
// the newest read). A core::Error thrown by `work` is shown to the user as a handler's
// failure would be, and `done` is not called. Throws core::Error, with nothing
// changed, when the work cannot be started.
template<class Part, class Work, class Shown, class Done>
void startWorkShowing(QObject *context, std::initializer_list<ReadTrack *> tracks, Work &&work, Shown &&shown,
                      Done &&done)
{
    using Progress = std::function<void(Part &&)>;
    using Result = std::invoke_result_t<Work &, const Progress &>;
    auto result = std::make_shared<std::optional<Result>>();
    auto job = std::make_shared<detail::Job>();
    job->finish = [result, done = std::forward<Done>(done)](std::exception_ptr failure) mutable {
        if (failure)
            std::rethrow_exception(failure);
        done(std::move(**result));
    };
    auto show = std::make_shared<std::decay_t<Shown>>(std::forward<Shown>(shown));
    // The thread first: if it cannot start, no read has been superseded.
    runAside([job, result, show, work = std::forward<Work>(work)]() mutable {
        const Progress progress = [&job, &show](Part &&part) {
            detail::deliverProgress(job, [show, part = std::make_shared<Part>(std::move(part))] {
                (*show)(std::move(*part));
            });
        };
        try {
            result->emplace(work(progress));
        } catch (...) {
            job->failure = std::current_exception();
        }
        detail::deliver(std::move(job));
    });
    // The result comes back through the window's event queue, so after this.
    detail::beginJob(job, context, tracks);
}

// As startWorkShowing, for work that shows nothing before its result: `work()`.
template<class Work, class Done>
void startWork(QObject *context, std::initializer_list<ReadTrack *> tracks, Work &&work, Done &&done)
{
    struct Nothing
    { };
    startWorkShowing<Nothing>(
        context, tracks, [work = std::forward<Work>(work)](const auto &) mutable { return work(); },
        [](Nothing &&) {}, std::forward<Done>(done));
}

} // namespace core
