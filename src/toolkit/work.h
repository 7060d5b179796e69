#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tk {

// Work that waits on the outside world (a folder read, a print job) runs on a thread
// of its own, so the window keeps painting. The thread is never joined: a read stuck
// on a share whose server is gone can hold neither the window nor the program's end.
// Its result comes back to the window's thread as a queued call and is taken in there.
//
// While work is pending, the handlers that depend on it wait in one first-in
// first-out queue (dispatchInOrder, dispatch.h) and run in the order the user asked
// for them once no work is pending: each sees the results of the work started before
// it, as if every read had been instant.

// The busy pointer for work the handlers need not wait for (a print being sent):
// shown after the same delay while a hold lives, as for pending work. Window's
// thread only.
class BusyPointerHold
{
public:
    BusyPointerHold();
    ~BusyPointerHold();
    BusyPointerHold(const BusyPointerHold &) = delete;
    BusyPointerHold &operator=(const BusyPointerHold &) = delete;
};

// Started work whose result has not been taken in yet. Window's thread only.
int pendingWork();
// No pending work and no queued handler. Window's thread only.
bool idle();
// Threads of work still running, stuck ones included. Any thread.
int workThreadsRunning();

// Runs `action` at once if the program is idle, else after the work pending now and
// the actions queued before it; dropped if `context` is gone by then. Failures of
// the action are shown as for any handler.
void runInOrder(QObject *context, std::function<void()> action);

namespace detail {

struct Job;
// Counts new work for `context`; when `context` goes, its work no longer counts.
std::shared_ptr<Job> beginJob(QObject *context, std::function<void(std::exception_ptr)> finish);
// Runs `body` on a detached thread, counted by workThreadsRunning.
void launch(std::function<void()> body);
// From the work's thread: hands the job back to the window's thread.
void deliver(std::shared_ptr<Job> job);

} // namespace detail

// Runs `work()` off the window's thread, then `done(result)` on the window's thread,
// unless `context` has gone meanwhile. The result is moved from one thread to the
// other, never shared. A tk::Error thrown by `work` is shown to the user as a
// handler's failure would be, and `done` is not called.
template<class Work, class Done> void startWork(QObject *context, Work &&work, Done &&done)
{
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<std::optional<Result>>();
    auto job = detail::beginJob(context, [result, done = std::forward<Done>(done)](std::exception_ptr failure) mutable {
        if (failure)
            std::rethrow_exception(failure);
        done(std::move(**result));
    });
    detail::launch([job = std::move(job), result, work = std::forward<Work>(work)]() mutable {
        try {
            result->emplace(work());
        } catch (...) {
            job->failure = std::current_exception();
        }
        detail::deliver(std::move(job));
    });
}

namespace detail {

struct Job
{
    std::exception_ptr failure; // written by the work's thread before delivery
    std::function<void(std::exception_ptr)> finish;
    bool counted = true; // window's thread only
    QMetaObject::Connection watch; // the context's end, which drops the job
};

} // namespace detail

} // namespace tk
