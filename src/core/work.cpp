#include "core/work.h"

#include "core/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace core {

namespace detail {
struct TrackAccess
{
    static Job *&current(ReadTrack &t) { return t.m_current; }
};
} // namespace detail

namespace {

using detail::TrackAccess;

// The pointer shows that work is going on only when it lasts: a quick read does not
// make it flicker.
constexpr int BusyPointerDelayMs = 300;

std::atomic<int> threadsRunning{0};
std::atomic<int> failingStarts{0};

struct Queued
{
    QPointer<QObject> context;
    std::vector<const ReadTrack *> waitsFor;
    std::function<void()> action;
};

// State of the window's thread. The receiver of handed-back work lives as long as
// the process: a thread that ends after the windows have gone still finds it.
struct WorkState
{
    QObject *receiver = nullptr;
    QTimer *busyTimer = nullptr;
    bool busyShown = false;
    int pending = 0; // counted jobs
    int busyJobs = 0; // counted jobs not yet being taken in
    int holds = 0; // BusyPointerHold objects alive
    bool draining = false;
    std::deque<Queued> queue;
    const detail::Job *takingIn = nullptr; // the job whose `done` runs now
};

std::function<void(bool)> &busyIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

void indicateBusy(bool busy)
{
    if (busyIndicator())
        busyIndicator()(busy);
}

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
            if ((st.busyJobs > 0 || st.holds > 0) && !st.busyShown) {
                indicateBusy(true);
                st.busyShown = true;
            }
        });
    }
    return s;
}

bool waiting(const Queued &q)
{
    return std::any_of(q.waitsFor.begin(), q.waitsFor.end(), [](const ReadTrack *t) { return t && t->pending(); });
}

void drain()
{
    WorkState &s = state();
    if (s.draining)
        return;
    s.draining = true;
    while (!s.queue.empty() && !waiting(s.queue.front())) {
        Queued next = std::move(s.queue.front());
        s.queue.pop_front();
        if (next.context)
            dispatch(next.action);
    }
    s.draining = false;
}

void updateBusy()
{
    WorkState &s = state();
    if (s.busyJobs > 0 || s.holds > 0) {
        if (!s.busyShown && !s.busyTimer->isActive())
            s.busyTimer->start();
        return;
    }
    s.busyTimer->stop();
    if (s.busyShown) {
        s.busyShown = false;
        indicateBusy(false);
    }
}

// The window that goes may still be the context of queued handlers, half
// destroyed: they run, or are dropped, once it is gone.
void drainSoon()
{
    QMetaObject::invokeMethod(state().receiver, &drain, Qt::QueuedConnection);
}

// When the handlers no longer held back run.
enum class Drain { Now, Soon, ByCaller };

// One job no longer counts: it leaves its tracks, the pointer follows, and the
// handlers no longer held back run.
void settle(detail::Job &job, Drain when = Drain::Now)
{
    if (!job.counted)
        return;
    job.counted = false;
    QObject::disconnect(job.watch);
    for (ReadTrack *t : std::exchange(job.tracks, {}))
        if (TrackAccess::current(*t) == &job)
            TrackAccess::current(*t) = nullptr;
    WorkState &s = state();
    --s.pending;
    if (std::exchange(job.busy, false))
        --s.busyJobs;
    updateBusy();
    if (when == Drain::Now)
        drain();
    else if (when == Drain::Soon)
        drainSoon();
}

void enqueue(bool first, QObject *context, std::initializer_list<const ReadTrack *> waitsFor,
             std::function<void()> action)
{
    WorkState &s = state();
    Queued q{QPointer<QObject>(context), std::vector<const ReadTrack *>(waitsFor), std::move(action)};
    if (s.queue.empty() && !s.draining && !waiting(q)) {
        dispatch(q.action);
        return;
    }
    if (first)
        s.queue.push_front(std::move(q));
    else
        s.queue.push_back(std::move(q));
    // A handler put first may not be waiting for anything that is pending.
    if (!s.draining)
        drain();
}

// A track's read superseded: once it is the newest read of no track, it no longer
// holds anything back.
void detachJob(detail::Job &job, Drain when)
{
    auto &tracks = job.tracks;
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                                [&](ReadTrack *t) { return TrackAccess::current(*t) != &job; }),
                 tracks.end());
    if (tracks.empty())
        settle(job, when);
}

} // namespace

std::function<void(bool)> setBusyIndicator(std::function<void(bool)> indicator)
{
    return std::exchange(busyIndicator(), std::move(indicator));
}

ReadTrack::~ReadTrack()
{
    // Its view is going, and so, most likely, is its window: the handlers queued
    // behind it run, or are dropped, once that is over.
    for (Queued &q : state().queue)
        std::replace(q.waitsFor.begin(), q.waitsFor.end(), static_cast<const ReadTrack *>(this),
                     static_cast<const ReadTrack *>(nullptr));
    if (detail::Job *job = std::exchange(m_current, nullptr))
        detachJob(*job, Drain::Soon);
}

bool ReadTrack::takingIn() const
{
    return m_current && m_current == state().takingIn;
}

BusyPointerHold::BusyPointerHold()
{
    ++state().holds;
    updateBusy();
}

BusyPointerHold::~BusyPointerHold()
{
    --state().holds;
    updateBusy();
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

void runAside(std::function<void()> body)
{
    // The receiver of handed-back work is made here, on the window's thread, before
    // any thread that may hand work back exists.
    state();
    ++threadsRunning;
    try {
        int failing = failingStarts.load();
        while (failing > 0 && !failingStarts.compare_exchange_weak(failing, failing - 1)) { }
        if (failing > 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread([body = std::move(body)]() mutable {
            body();
            body = nullptr; // what it holds goes before the thread counts as ended
            --threadsRunning;
        }).detach();
    } catch (const std::system_error &e) {
        --threadsRunning;
        throw Error(QStringLiteral("Impossibile avviare il lavoro: il sistema non concede un nuovo thread (%1).")
                        .arg(QString::fromLocal8Bit(std::strerror(e.code().value()))));
    }
}

void handBack(std::function<void()> call)
{
    // The queued call is made and posted under this lock, and taken in only once it
    // is released: what the work's thread wrote (its result, the call itself) is
    // seen whole on the window's thread, and Qt's last hold on the call is let go
    // before the call runs, so the call and what it holds always end on the window's
    // thread.
    static std::mutex handOver;
    std::lock_guard lock(handOver);
    QMetaObject::invokeMethod(
        state().receiver,
        [call = std::move(call)] {
            {
                std::lock_guard taken(handOver);
            }
            call();
        },
        Qt::QueuedConnection);
}

void runInOrder(QObject *context, std::initializer_list<const ReadTrack *> waitsFor, std::function<void()> action)
{
    enqueue(false, context, waitsFor, std::move(action));
}

void runSuperseding(QObject *context, ReadTrack &superseded, std::initializer_list<const ReadTrack *> waitsFor,
                    std::function<void()> action)
{
    detail::Job *job = std::exchange(TrackAccess::current(superseded), nullptr);
    if (!job)
        return enqueue(false, context, waitsFor, std::move(action));
    // Put first before what waited for the old read can run.
    detachJob(*job, Drain::ByCaller);
    enqueue(true, context, waitsFor, std::move(action));
}

namespace testing {
void failThreadStarts(int count)
{
    failingStarts = count;
}
} // namespace testing

namespace detail {

Job::~Job()
{
    for (ReadTrack *t : tracks)
        if (TrackAccess::current(*t) == this)
            TrackAccess::current(*t) = nullptr;
}

void beginJob(const std::shared_ptr<Job> &job, QObject *context, std::initializer_list<ReadTrack *> tracks)
{
    WorkState &s = state();
    // The new read takes its tracks before the old ones let go, so that nothing
    // waiting for a track runs in between.
    std::vector<Job *> older;
    for (ReadTrack *t : tracks) {
        if (Job *old = std::exchange(TrackAccess::current(*t), job.get()))
            older.push_back(old);
        job->tracks.push_back(t);
    }
    for (Job *old : older)
        detachJob(*old, Drain::ByCaller);
    job->counted = true;
    job->busy = true;
    ++s.pending;
    ++s.busyJobs;
    updateBusy();
    std::weak_ptr<Job> weak = job;
    job->watch = QObject::connect(context, &QObject::destroyed, s.receiver, [weak] {
        if (auto j = weak.lock())
            settle(*j, Drain::Soon);
    });
}

void deliver(std::shared_ptr<Job> job)
{
    handBack([job = std::move(job)] {
        if (!job->counted)
            return; // superseded, or its window has gone
        WorkState &s = state();
        // The work is over, so the pointer is too; but it counts as pending until it
        // is taken in, so a failure box shown here holds the queued handlers back.
        if (std::exchange(job->busy, false)) {
            --s.busyJobs;
            updateBusy();
        }
        const Job *outer = std::exchange(s.takingIn, job.get());
        dispatch([&] { job->finish(std::exchange(job->failure, nullptr)); });
        s.takingIn = outer;
        job->finish = nullptr;
        settle(*job);
    });
}

void deliverProgress(std::shared_ptr<Job> job, std::function<void()> show)
{
    handBack([job = std::move(job), show = std::move(show)] {
        if (!job->counted)
            return;
        WorkState &s = state();
        const Job *outer = std::exchange(s.takingIn, job.get());
        dispatch([&] { show(); });
        s.takingIn = outer;
    });
}

} // namespace detail

} // namespace core
