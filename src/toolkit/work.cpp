#include "toolkit/work.h"

#include "toolkit/dispatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace tk {

namespace {

// The pointer shows that work is going on only when it lasts: a quick read does not
// make it flicker.
constexpr int BusyPointerDelayMs = 300;

std::atomic<int> threadsRunning{0};

struct Queued
{
    QPointer<QObject> context;
    std::function<void()> action;
};

// State of the window's thread. The receiver of delivered work lives as long as the
// process: a thread that ends after the windows have gone still finds it.
struct WorkState
{
    QObject *receiver = nullptr;
    QTimer *busyTimer = nullptr;
    bool busyShown = false;
    int pending = 0;
    int holds = 0; // BusyPointerHold objects alive
    bool draining = false;
    std::deque<Queued> queue;
};

WorkState &state()
{
    static WorkState s;
    if (!s.receiver) {
        s.receiver = new QObject;
        s.busyTimer = new QTimer(s.receiver);
        s.busyTimer->setSingleShot(true);
        s.busyTimer->setInterval(BusyPointerDelayMs);
        QObject::connect(s.busyTimer, &QTimer::timeout, s.receiver, [] {
            WorkState &st = state();
            if ((st.pending > 0 || st.holds > 0) && !st.busyShown) {
                QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
                st.busyShown = true;
            }
        });
    }
    return s;
}

void drain()
{
    WorkState &s = state();
    if (s.draining)
        return;
    s.draining = true;
    while (s.pending == 0 && !s.queue.empty()) {
        Queued next = std::move(s.queue.front());
        s.queue.pop_front();
        if (next.context)
            dispatch(next.action);
    }
    s.draining = false;
}

void showBusy(bool on)
{
    WorkState &s = state();
    if (on)
        return s.busyTimer->start();
    if (s.holds > 0)
        return;
    s.busyTimer->stop();
    if (s.busyShown) {
        s.busyShown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

// One piece of work no longer counts: once none is left, the pointer is restored and
// the queued handlers run.
void settle(detail::Job &job, bool contextGoing = false)
{
    if (!job.counted)
        return;
    job.counted = false;
    QObject::disconnect(job.watch);
    WorkState &s = state();
    if (--s.pending > 0)
        return;
    showBusy(false);
    if (contextGoing) {
        // The window that goes may still be the context of queued handlers, half
        // destroyed: they are dropped once it is gone.
        QMetaObject::invokeMethod(s.receiver, &drain, Qt::QueuedConnection);
        return;
    }
    drain();
}

} // namespace

BusyPointerHold::BusyPointerHold()
{
    WorkState &s = state();
    if (s.holds++ == 0 && !s.busyShown && !s.busyTimer->isActive())
        showBusy(true);
}

BusyPointerHold::~BusyPointerHold()
{
    WorkState &s = state();
    if (--s.holds == 0 && s.pending == 0)
        showBusy(false);
}

int pendingWork()
{
    return state().pending;
}

bool idle()
{
    const WorkState &s = state();
    return s.pending == 0 && s.queue.empty() && !s.draining;
}

int workThreadsRunning()
{
    return threadsRunning.load();
}

void runInOrder(QObject *context, std::function<void()> action)
{
    WorkState &s = state();
    if (s.pending == 0 && s.queue.empty() && !s.draining) {
        dispatch(action);
        return;
    }
    s.queue.push_back({QPointer<QObject>(context), std::move(action)});
}

namespace detail {

std::shared_ptr<Job> beginJob(QObject *context, std::function<void(std::exception_ptr)> finish)
{
    WorkState &s = state();
    auto job = std::make_shared<Job>();
    job->finish = std::move(finish);
    if (s.pending++ == 0)
        showBusy(true);
    std::weak_ptr<Job> weak = job;
    job->watch = QObject::connect(context, &QObject::destroyed, s.receiver, [weak] {
        if (auto j = weak.lock())
            settle(*j, true);
    });
    return job;
}

void launch(std::function<void()> body)
{
    ++threadsRunning;
    std::thread([body = std::move(body)]() mutable {
        body();
        body = nullptr; // what it holds goes before the thread counts as ended
        --threadsRunning;
    }).detach();
}

void deliver(std::shared_ptr<Job> job)
{
    // The queued call is made and posted under this lock, and taken in only once it
    // is released: what the work's thread wrote (its result, the call itself) is
    // seen whole on the window's thread, and Qt's last hold on the call is let go
    // before the call runs, so the call and its job always end on the window's thread.
    static std::mutex handOver;
    std::lock_guard lock(handOver);
    QMetaObject::invokeMethod(
        state().receiver,
        [job = std::move(job)] {
            {
                std::lock_guard taken(handOver);
            }
            if (!job->counted)
                return; // its window has gone
            // The work is over, so the pointer is too; but it counts as pending until it
            // is taken in, so a failure box shown here holds the queued handlers back.
            if (state().pending == 1)
                showBusy(false);
            dispatch([&] { job->finish(std::exchange(job->failure, nullptr)); });
            job->finish = nullptr;
            settle(*job);
        },
        Qt::QueuedConnection);
}

} // namespace detail

} // namespace tk
