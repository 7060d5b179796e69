#include "printing/printjobs.h"

#include "core/failure.h"
#include "core/work.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <malloc.h>

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <new>

namespace printing {

namespace {

// Every print from its start to its end, so that the program's end can wait for
// them and, at the last, give up their tidying-up one by one. Never destroyed: a
// thread left behind at exit must not find it gone.
struct Registry
{
    std::mutex mutex;
    struct Print
    {
        std::atomic<bool> abandon{false}; // this print's own: a later one is not touched
        QElapsedTimer sending; // from the start of its sending; invalid while it waits
        bool known = false; // its outcome has been told
        bool sent = false; // its sending (and tidying-up) has ended
        bool settled = false; // its outcome has been taken in on the window's thread
    };
    std::list<Print> prints;

    // Under the lock: a print that has ended in both ways leaves.
    void leaveIfEnded(std::list<Print>::iterator print)
    {
        if (print->sent && print->settled)
            prints.erase(print);
    }
};

Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

// The message of whatever a print threw: Italian whatever its type, never the
// English text of a foreign exception.
QString failureOf(const std::exception_ptr &thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const core::Error &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Stampa non riuscita: memoria insufficiente per preparare il documento.");
    } catch (...) {
        return QStringLiteral("Stampa non riuscita: il documento non si è potuto preparare.");
    }
}

} // namespace

// What the window's side and the sending thread share: the window's side may go
// while the thread goes on.
struct PrintJobs::Shared
{
    PrintJobs *owner = nullptr; // on the window's thread only
    std::shared_ptr<PrintService> service;

    struct Waiting
    {
        std::function<PrintDocument()> make;
        std::list<Registry::Print>::iterator print;
        std::function<void(const QString &)> tell;
    };
    std::mutex mutex;
    std::deque<Waiting> waiting; // first in, first sent
    bool sending = false; // a thread sends the waiting prints, one after the other

    // The sending thread: each waiting print in turn, until none waits.
    void sendAll()
    {
        for (;;) {
            Waiting next;
            {
                std::lock_guard lock(mutex);
                if (waiting.empty()) {
                    sending = false;
                    return;
                }
                next = std::move(waiting.front());
                waiting.pop_front();
            }
            send(next);
        }
    }

    void send(Waiting &w)
    {
        Registry &r = registry();
        {
            std::lock_guard lock(r.mutex);
            w.print->sending.start();
        }
        std::once_flag told;
        const auto once = [&](const QString &failure) { std::call_once(told, w.tell, failure); };
        try {
            service->send(w.make(), once, w.print->abandon);
            once(QString());
        } catch (...) {
            once(failureOf(std::current_exception()));
        }
        // The layout's memory goes back to the system: glibc keeps freed heap otherwise
        // (45 MB after 1,000,000 lines).
        malloc_trim(0);
        std::lock_guard lock(r.mutex);
        w.print->sent = true;
        r.leaveIfEnded(w.print);
    }
};

PrintJobs::PrintJobs(std::unique_ptr<PrintService> service) : m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_shared->service = std::move(service);
}

PrintJobs::~PrintJobs()
{
    m_shared->owner = nullptr;
}

int PrintJobs::sending()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.prints.size());
}

void PrintJobs::start(std::function<PrintDocument()> make, std::function<void()> ended,
                      std::function<void(const QString &)> failed)
{
    Registry &r = registry();
    std::list<Registry::Print>::iterator print;
    {
        std::lock_guard lock(r.mutex);
        print = r.prints.emplace(r.prints.end());
    }
    // Told once, on the window's thread, as soon as the outcome is certain; the
    // sending may then go on tidying up with the service. The print ends only once
    // a failure has been shown and answered, so that the program's end waits for it.
    auto tell = [&r, print, shared = m_shared, ended = std::move(ended),
                 failed = std::move(failed)](const QString &failure) {
        {
            std::lock_guard lock(r.mutex);
            print->known = true;
        }
        core::handBack([&r, print, shared, ended, failed, failure] {
            if (shared->owner) {
                --shared->owner->m_unsettled;
                ended();
            }
            if (!failure.isEmpty())
                failed(failure);
            std::lock_guard lock(r.mutex);
            print->settled = true;
            r.leaveIfEnded(print);
        });
    };
    bool startThread = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->waiting.push_back({std::move(make), print, std::move(tell)});
        startThread = !std::exchange(m_shared->sending, true);
    }
    if (startThread) {
        try {
            core::runAside([shared = m_shared] { shared->sendAll(); });
        } catch (...) {
            {
                std::lock_guard lock(m_shared->mutex);
                m_shared->waiting.pop_back();
                m_shared->sending = false;
            }
            std::lock_guard lock(r.mutex);
            r.prints.erase(print);
            throw;
        }
    }
    ++m_unsettled;
}

void PrintJobs::finishAll(std::chrono::milliseconds tidyBound)
{
    if (sending() == 0)
        return;
    // A failure box closed now is not the end of the program: that comes when the
    // prints have ended.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (sending() == 0)
            return loop.quit();
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        for (auto &p : r.prints)
            if (p.known && p.sending.isValid() && std::chrono::milliseconds(p.sending.elapsed()) >= tidyBound)
                p.abandon = true;
    });
    look.start();
    while (sending() > 0)
        loop.exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
}

} // namespace printing
