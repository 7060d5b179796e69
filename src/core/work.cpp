#include "core/work.h"

#include "core/dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

struct TrackState
{
    quint64 asked = 0; // the number of the newest read asked for
    quint64 shown = 0; // the number of the newest read the view shows
    ReadTrack *owner = nullptr; // null once it goes
};

struct ReadAccess
{
    using State = ViewRead::State;
    static State state(const ViewRead &r) { return r.m_state; }
    static void setState(ViewRead &r, State s) { r.m_state = s; }
    static quint64 number(const ViewRead &r) { return r.m_number; }
    static const std::shared_ptr<TrackState> &track(const ViewRead &r) { return r.m_track; }
    static std::weak_ptr<Job> &job(ViewRead &r) { return r.m_job; }
    static qint64 &waitFrom(ViewRead &r) { return r.m_waitFrom; }
    static std::shared_ptr<ViewRead> &previous(ViewRead &r) { return r.m_previous; }
    static ReadRef &newest(ReadTrack &t) { return t.m_newest; }
    static bool isNewest(const ViewRead &r)
    {
        const ReadTrack *owner = r.m_track->owner;
        return owner && owner->m_newest.get() == &r;
    }
    static ReadRef make(const QString &folder, quint64 number, std::shared_ptr<TrackState> track, State state)
    {
        auto r = std::make_shared<ViewRead>();
        r->m_folder = folder;
        r->m_number = number;
        r->m_track = std::move(track);
        r->m_state = state;
        return r;
    }
};

} // namespace detail

namespace {

using detail::ReadAccess;
using State = ReadAccess::State;

// The pointer shows that work is going on only when it lasts: a quick read does not
// make it flicker.
constexpr int BusyPointerDelayMs = 300;

std::atomic<int> threadsRunning{0};
std::atomic<int> failingStarts{0};
thread_local StopSignal *currentStop = nullptr;
int abandonedReadBoundMs = AbandonedReadBoundMs;

struct Queued
{
    QPointer<QObject> context;
    std::vector<ReadRef> waitsFor;
    std::function<void()> action;
    ActionInfo info;
};

// State of the window's thread. The receiver of handed-back work lives as long as
// the process: a thread that ends after the windows have gone still finds it.
struct WorkState
{
    QObject *receiver = nullptr;
    QTimer *busyTimer = nullptr;
    QTimer *boundTimer = nullptr;
    QElapsedTimer clock;
    bool busyShown = false;
    int pending = 0; // counted jobs
    int busyJobs = 0; // counted jobs not yet being taken in
    int holds = 0; // BusyPointerHold objects alive
    bool draining = false;
    bool late = false; // a queued handler runs after its click
    bool listSpoiled = false; // an action that adds to the list was dropped
    std::deque<Queued> queue;
    std::vector<std::weak_ptr<ViewRead>> abandoned; // not in when abandoned
    std::vector<std::weak_ptr<detail::Job>> started; // not returned yet
    const detail::Job *takingIn = nullptr; // the job whose `done` runs now
};

void drain();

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
        s.boundTimer = new QTimer(s.receiver);
        s.boundTimer->setSingleShot(true);
        QObject::connect(s.boundTimer, &QTimer::timeout, s.receiver, [] { drain(); });
        s.clock.start();
    }
    return s;
}

qint64 now()
{
    return state().clock.elapsed();
}

bool pendingRead(const ViewRead &r)
{
    return !r.in() && !r.givenUp();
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

// A job no longer counts: the pointer follows.
void settle(detail::Job &job)
{
    if (!job.counted)
        return;
    job.counted = false;
    QObject::disconnect(job.watch);
    WorkState &s = state();
    --s.pending;
    if (std::exchange(job.busy, false))
        --s.busyJobs;
    updateBusy();
}

bool wanted(const detail::Job &job)
{
    return std::any_of(job.reads.begin(), job.reads.end(), [](const ReadRef &r) {
        return ReadAccess::state(*r) != State::GivenUp && ReadAccess::track(*r)->owner;
    });
}

// Nobody needs the job any more: it stops at its next step.
void stopIfUnwanted(detail::Job &job)
{
    if (wanted(job))
        return;
    if (job.stop)
        job.stop->ask();
    settle(job);
}

void giveUp(ViewRead &r)
{
    if (!pendingRead(r))
        return;
    ReadAccess::setState(r, State::GivenUp);
    ReadAccess::previous(r).reset();
    if (auto job = ReadAccess::job(r).lock())
        stopIfUnwanted(*job);
}

// Fails a read that has not come in: it falls back on the read before it.
void failRead(ViewRead &r)
{
    if (pendingRead(r) && ReadAccess::state(r) != State::Done)
        ReadAccess::setState(r, State::Failed);
}

bool waitedFor(const ViewRead *r)
{
    for (const Queued &q : state().queue)
        for (const ReadRef &w : q.waitsFor)
            if (w.get() == r)
                return true;
    return false;
}

// Abandoned reads no action waits for are given up.
void sweepAbandoned()
{
    auto &list = state().abandoned;
    std::vector<ReadRef> live;
    for (const auto &weak : list)
        if (ReadRef r = weak.lock(); r && pendingRead(*r))
            live.push_back(std::move(r));
    list.clear();
    for (const ReadRef &r : live) {
        if (ReadAccess::isNewest(*r))
            continue; // its newer read could not start
        if (!waitedFor(r.get()))
            giveUp(*r);
        else
            list.push_back(r);
    }
}

QString describe(const ActionInfo &info)
{
    const QString name = QStringLiteral("«%1»").arg(info.name);
    return info.folder.isEmpty() ? name : QStringLiteral("%1 per la cartella «%2»").arg(name, info.folder);
}

void drop(Queued &q, QStringList &told)
{
    WorkState &s = state();
    if (!q.info.name.isEmpty())
        told << describe(q.info);
    for (const ReadRef &r : q.info.asks)
        giveUp(*r);
    if (q.info.effect == ListEffect::Adds)
        s.listSpoiled = true;
    if (q.info.dropped)
        q.info.dropped();
}

void drain()
{
    WorkState &s = state();
    if (s.draining)
        return;
    s.draining = true;
    QStringList told;
    for (;;) {
        sweepAbandoned();
        if (s.queue.empty()) {
            s.listSpoiled = false;
            break;
        }
        Queued &front = s.queue.front();
        bool dropIt = false;
        if (front.context) {
            dropIt = std::any_of(front.waitsFor.begin(), front.waitsFor.end(),
                                 [](const ReadRef &r) { return r->givenUp(); });
            const auto blocking = std::find_if(front.waitsFor.begin(), front.waitsFor.end(),
                                               [](const ReadRef &r) { return !r->in(); });
            if (!dropIt && blocking != front.waitsFor.end()) {
                // Only an abandoned read with more queued behind its actions is bounded.
                const qint64 from = ReadAccess::waitFrom(**blocking);
                if (from < 0 || s.queue.size() < 2)
                    break;
                const qint64 left = from + abandonedReadBoundMs - now();
                if (left > 0) {
                    s.boundTimer->start(int(left));
                    break;
                }
                giveUp(**blocking);
                dropIt = true;
            }
        }
        Queued next = std::move(s.queue.front());
        s.queue.pop_front();
        if (!next.context)
            continue;
        if (!dropIt && next.info.effect == ListEffect::Uses && s.listSpoiled)
            dropIt = true;
        if (dropIt) {
            drop(next, told);
            continue;
        }
        if (next.info.effect == ListEffect::Clears)
            s.listSpoiled = false;
        const bool outer = std::exchange(s.late, true);
        dispatch(next.action);
        s.late = outer;
    }
    if (s.queue.empty())
        s.boundTimer->stop();
    s.draining = false;
    // Comes up later than any click: it takes no typing meant for another control.
    const bool outer = std::exchange(s.late, true);
    if (!told.isEmpty())
        reportFailure(QStringLiteral("Una cartella non ha risposto in tempo: queste azioni non sono state "
                                     "eseguite.\n%1")
                          .arg(told.join(QLatin1Char('\n'))));
    s.late = outer;
}

// The window that goes may still be the context of queued handlers, half
// destroyed: they run, or are dropped, once it is gone.
void drainSoon()
{
    QMetaObject::invokeMethod(state().receiver, &drain, Qt::QueuedConnection);
}

} // namespace

std::function<void(bool)> setBusyIndicator(std::function<void(bool)> indicator)
{
    return std::exchange(busyIndicator(), std::move(indicator));
}

void ViewRead::resolve() const
{
    if (m_state != State::Failed)
        return;
    if (!m_previous) {
        m_state = State::Done;
        return;
    }
    m_previous->resolve();
    if (m_previous->m_state == State::Done) {
        m_result = m_previous->m_result;
        m_state = State::Done;
        m_previous.reset();
    } else if (m_previous->m_state == State::GivenUp) {
        m_state = State::GivenUp;
        m_previous.reset();
    }
}

bool ViewRead::in() const
{
    resolve();
    return m_state == State::Done;
}

bool ViewRead::givenUp() const
{
    resolve();
    return m_state == State::GivenUp;
}

const std::any *ViewRead::resolved() const
{
    return in() && m_result.has_value() ? &m_result : nullptr;
}

ReadTrack::ReadTrack()
    : m_state(std::make_shared<detail::TrackState>()),
      m_newest(ReadAccess::make(QString(), 0, m_state, State::Done))
{
    m_state->owner = this;
}

ReadTrack::~ReadTrack()
{
    // Its view is going, and so, most likely, is its window: the handlers queued
    // behind it run, or are dropped, once that is over.
    m_state->owner = nullptr;
    failRead(*m_newest);
    drainSoon();
}

ReadRef ReadTrack::ask(const QString &folder)
{
    ReadRef read = ReadAccess::make(folder, ++m_state->asked, m_state, State::Asked);
    ReadRef older = std::exchange(m_newest, read);
    // Abandoned: given up at the next turn of the queue unless an action waits for it.
    if (pendingRead(*older)) {
        if (ReadAccess::state(*older) == State::Running)
            ReadAccess::waitFrom(*older) = now();
        state().abandoned.push_back(older);
    }
    ReadAccess::previous(*read) = std::move(older);
    return read;
}

bool ReadTrack::pending() const
{
    return pendingRead(*m_newest);
}

ViewRead *ReadTrack::arriving() const
{
    if (const detail::Job *job = state().takingIn)
        for (const ReadRef &r : job->reads)
            if (ReadAccess::track(*r) == m_state)
                return r.get();
    return nullptr;
}

bool ReadTrack::takingIn() const
{
    const ViewRead *r = arriving();
    return r && ReadAccess::state(*r) != State::GivenUp && ReadAccess::number(*r) > m_state->shown;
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

namespace testing {
void setAbandonedReadBound(int ms)
{
    abandonedReadBoundMs = ms;
}
} // namespace testing

int stuckReads()
{
    int stuck = 0;
    for (const auto &weak : state().started)
        if (auto job = weak.lock(); job && !job->returned && !wanted(*job))
            ++stuck;
    return stuck;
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

void runInOrder(QObject *context, std::vector<ReadRef> waitsFor, std::function<void()> action, ActionInfo info)
{
    WorkState &s = state();
    const bool ready = std::all_of(waitsFor.begin(), waitsFor.end(), [](const ReadRef &r) { return r->in(); });
    if (s.queue.empty() && !s.draining && ready) {
        const bool outer = std::exchange(s.late, false);
        dispatch(action);
        s.late = outer;
        return;
    }
    s.queue.push_back(Queued{QPointer<QObject>(context), std::move(waitsFor), std::move(action), std::move(info)});
    drain();
}

bool runningLate()
{
    return state().late;
}

StopSignal *workStop()
{
    return currentStop;
}

namespace testing {
void failThreadStarts(int count)
{
    failingStarts = count;
}
} // namespace testing

namespace detail {

Job::~Job() = default;

void setWorkStop(StopSignal *stop)
{
    currentStop = stop;
}

// The context's end drops the job.
void watchContext(const std::shared_ptr<Job> &job, QObject *context)
{
    std::weak_ptr<Job> weak = job;
    job->watch = QObject::connect(context, &QObject::destroyed, state().receiver, [weak] {
        if (auto j = weak.lock()) {
            for (const ReadRef &r : j->reads)
                failRead(*r);
            if (j->stop)
                j->stop->ask();
            settle(*j);
            drainSoon();
        }
    });
}

bool adoptStuck(QObject *context, const std::vector<ReadRef> &reads)
{
    WorkState &s = state();
    auto &started = s.started;
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [](const std::weak_ptr<Job> &w) {
                                     auto j = w.lock();
                                     return !j || j->returned;
                                 }),
                  started.end());
    // Needed still: not given up, and its view's newest read or waited for.
    const auto needed = [](const detail::Job &job) {
        return std::any_of(job.reads.begin(), job.reads.end(), [](const ReadRef &r) {
            return ReadAccess::state(*r) != State::GivenUp && ReadAccess::track(*r)->owner
                && (ReadAccess::isNewest(*r) || waitedFor(r.get()));
        });
    };
    for (const auto &weak : started) {
        auto job = weak.lock();
        if (needed(*job) || job->reads.size() != reads.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < reads.size() && same; ++i)
            same = ReadAccess::track(*job->reads[i]) == ReadAccess::track(*reads[i])
                && job->reads[i]->folder() == reads[i]->folder();
        if (!same || !job->stop->withdraw())
            continue;
        // The same folder of the same view, not returned yet: its thread goes on
        // for the new reads rather than a second one being stuck beside it.
        for (const ReadRef &r : job->reads)
            if (pendingRead(*r)) {
                ReadAccess::setState(*r, State::GivenUp);
                ReadAccess::previous(*r).reset();
            }
        const bool counted = job->counted;
        job->reads = reads;
        for (const ReadRef &r : reads) {
            ReadAccess::setState(*r, State::Running);
            ReadAccess::job(*r) = job;
        }
        if (!counted) {
            job->counted = true;
            job->busy = true;
            ++s.pending;
            ++s.busyJobs;
            updateBusy();
            watchContext(job, context);
        }
        return true;
    }
    if (stuckReads() >= StuckReadLimit)
        throw Error(QStringLiteral("Troppe cartelle non rispondono: %1 letture sono ancora ferme. Riprova quando "
                                   "qualcuna di quelle cartelle avrà risposto.")
                        .arg(StuckReadLimit));
    return false;
}

void failReads(const std::vector<ReadRef> &reads)
{
    for (const ReadRef &r : reads) {
        // A newer read that cannot start: the one it abandoned counts again.
        ReadTrack *owner = ReadAccess::track(*r)->owner;
        ReadRef &previous = ReadAccess::previous(*r);
        if (owner && ReadAccess::newest(*owner) == r && previous && pendingRead(*previous)) {
            ReadAccess::waitFrom(*previous) = -1;
            ReadAccess::newest(*owner) = previous;
        }
        failRead(*r);
    }
    drainSoon();
}

void beginJob(const std::shared_ptr<Job> &job, QObject *context, std::vector<ReadRef> reads)
{
    WorkState &s = state();
    for (const ReadRef &r : reads) {
        ReadAccess::setState(*r, State::Running);
        ReadAccess::job(*r) = job;
        if (!ReadAccess::isNewest(*r)) {
            // Abandoned before it started: its bound starts now.
            ReadAccess::waitFrom(*r) = now();
            s.abandoned.push_back(r);
        }
    }
    job->reads = std::move(reads);
    job->counted = true;
    job->busy = true;
    ++s.pending;
    ++s.busyJobs;
    s.started.push_back(job);
    updateBusy();
    watchContext(job, context);
    drain();
}

void deliver(std::shared_ptr<Job> job)
{
    handBack([job = std::move(job)] {
        job->returned = true;
        if (!job->counted)
            return; // given up, or its window has gone
        WorkState &s = state();
        // The work is over, so the pointer is too; but its reads are pending until
        // taken in, so a failure box shown here holds the queued handlers back.
        if (std::exchange(job->busy, false)) {
            --s.busyJobs;
            updateBusy();
        }
        // What it shows comes up later than the click that asked for the read.
        const bool outerLate = std::exchange(s.late, true);
        std::exception_ptr failure = std::exchange(job->failure, nullptr);
        // A job asked to stop arrives settled, so this one ran to its end or failed.
        bool ok = false;
        // A read that came in no longer falls back on the one before it: let go first,
        // the older result is freed with the view's old content, off the window's thread.
        if (!failure)
            for (const ReadRef &r : job->reads)
                ReadAccess::previous(*r).reset();
        const Job *outer = std::exchange(s.takingIn, job.get());
        dispatch([&] {
            job->finish(failure);
            ok = true;
        });
        s.takingIn = outer;
        job->finish = nullptr;
        for (const ReadRef &r : job->reads) {
            if (ReadAccess::state(*r) != State::Running)
                continue;
            if (ok) {
                ReadAccess::setState(*r, State::Done);
                ReadAccess::previous(*r).reset();
                auto &track = *ReadAccess::track(*r);
                track.shown = std::max(track.shown, ReadAccess::number(*r));
            } else {
                ReadAccess::setState(*r, State::Failed);
            }
        }
        s.late = outerLate;
        settle(*job);
        drain();
    });
}

void deliverProgress(std::shared_ptr<Job> job, std::function<void()> show)
{
    handBack([job = std::move(job), show = std::move(show)] {
        if (!job->counted)
            return;
        WorkState &s = state();
        const Job *outer = std::exchange(s.takingIn, job.get());
        const bool outerLate = std::exchange(s.late, true);
        dispatch([&] { show(); });
        s.late = outerLate;
        s.takingIn = outer;
    });
}

} // namespace detail

} // namespace core
