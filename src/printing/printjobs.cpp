#include "printing/printjobs.h"

#include "toolkit/failure.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <thread>

namespace printing {

namespace {

// Every print thread of the program, so that its end can wait for them. Never
// destroyed: a thread left stuck at exit must not find it gone.
struct Registry
{
    std::mutex mutex;
    std::condition_variable ended;
    struct Sender
    {
        std::shared_ptr<PrintService> service;
        std::thread thread;
        bool done = false;
    };
    std::list<Sender> senders;

    // Joins the threads that have ended. Called with the mutex held.
    void reap()
    {
        for (auto it = senders.begin(); it != senders.end();) {
            if (it->done) {
                it->thread.join();
                it = senders.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

} // namespace

// What the window's side and the print's thread share: the window's side may go
// while the thread goes on.
struct PrintJobs::Shared
{
    PrintJobs *owner = nullptr; // on the window's thread only
};

PrintJobs::PrintJobs(std::unique_ptr<PrintService> service)
    : m_service(std::move(service)), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

PrintJobs::~PrintJobs()
{
    m_shared->owner = nullptr;
}

void PrintJobs::start(PrintDocument doc, std::function<void(const QString &)> done)
{
    m_busy = true;
    // Handed back on the application's thread, where the window's side lives; the
    // application outlives every print thread (finishAll).
    auto hand = [shared = m_shared, done](const QString &failure) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared, done, failure] {
                if (!shared->owner)
                    return;
                shared->owner->m_busy = false;
                done(failure);
            },
            Qt::QueuedConnection);
    };

    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.reap();
    Registry::Sender &sender = r.senders.emplace_back();
    sender.service = m_service;
    sender.thread = std::thread([&r, &sender, service = m_service, doc = std::move(doc), hand = std::move(hand)] {
        std::once_flag told;
        const auto tell = [&](const QString &failure) { std::call_once(told, hand, failure); };
        try {
            service->send(doc, tell);
            tell(QString());
        } catch (const tk::Error &e) {
            tell(e.message());
        } catch (const std::bad_alloc &) {
            tell(QStringLiteral("Memoria insufficiente: la stampa è stata interrotta."));
        }
        std::lock_guard lock(r.mutex);
        sender.done = true;
        r.ended.notify_all();
    });
}

bool PrintJobs::finishAll(std::chrono::milliseconds grace, std::chrono::milliseconds cancel)
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    const auto allDone = [&] {
        for (const auto &s : r.senders)
            if (!s.done)
                return false;
        return true;
    };
    if (!r.ended.wait_for(lock, grace, allDone)) {
        for (auto &s : r.senders)
            if (!s.done)
                s.service->abandon();
        if (!r.ended.wait_for(lock, cancel, allDone))
            return false;
    }
    r.reap();
    return true;
}

} // namespace printing
