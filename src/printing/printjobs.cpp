#include "printing/printjobs.h"

#include "core/failure.h"
#include "core/work.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <malloc.h>

#include <atomic>
#include <list>
#include <mutex>
#include <new>

namespace printing {

namespace {

// The prints whose threads still run, so that the program's end can wait for them
// and, at the last, give up their tidying-up. Never destroyed: a thread left
// behind at exit must not find it gone.
struct Registry
{
    std::mutex mutex;
    struct Sender
    {
        std::shared_ptr<PrintService> service;
        bool known = false; // its outcome has been told
    };
    std::list<Sender> senders;
};

Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

std::atomic<int> threadsSending{0};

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

int PrintJobs::sending()
{
    return threadsSending.load();
}

void PrintJobs::start(std::function<PrintDocument()> make, std::function<void()> ended,
                      std::function<void(const QString &)> failed)
{
    Registry &r = registry();
    std::list<Registry::Sender>::iterator sender;
    {
        std::lock_guard lock(r.mutex);
        sender = r.senders.insert(r.senders.end(), {m_service, false});
    }
    // Told once, on the window's thread, as soon as the outcome is certain; the
    // thread may then go on tidying up with the service.
    auto tell = [&r, sender, shared = m_shared, ended = std::move(ended),
                 failed = std::move(failed)](const QString &failure) {
        {
            std::lock_guard lock(r.mutex);
            sender->known = true;
        }
        tk::handBack([shared, ended, failed, failure] {
            if (shared->owner) {
                shared->owner->m_busy = false;
                ended();
            }
            if (!failure.isEmpty())
                failed(failure);
        });
    };
    ++threadsSending;
    try {
        tk::runAside([&r, sender, service = m_service, make = std::move(make), tell = std::move(tell)] {
            std::once_flag told;
            const auto once = [&](const QString &failure) { std::call_once(told, tell, failure); };
            try {
                service->send(make(), once);
                once(QString());
            } catch (const tk::Error &e) {
                once(e.message());
            } catch (const std::bad_alloc &) {
                once(QStringLiteral("Memoria insufficiente: la stampa è stata interrotta."));
            }
            // The layout's memory goes back to the system: glibc keeps freed heap otherwise
            // (45 MB after 1,000,000 lines).
            malloc_trim(0);
            {
                std::lock_guard lock(r.mutex);
                r.senders.erase(sender);
            }
            --threadsSending;
        });
    } catch (...) {
        --threadsSending;
        std::lock_guard lock(r.mutex);
        r.senders.erase(sender);
        throw;
    }
    m_busy = true;
}

void PrintJobs::finishAll(std::chrono::milliseconds tidyBound)
{
    if (sending() == 0)
        return;
    // A failure box closed now is not the end of the program: that comes when the
    // prints have ended.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (sending() == 0)
            return loop.quit();
        if (std::chrono::milliseconds(waited.elapsed()) < tidyBound)
            return;
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto &s : r.senders)
            if (s.known)
                s.service->abandon();
    });
    look.start();
    while (sending() > 0)
        loop.exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
}

} // namespace printing
