#pragma once

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace printing {

// Sends documents off the window's thread, one print at a time, so the window
// goes on painting and answering while the service works or hangs.
class PrintJobs
{
public:
    explicit PrintJobs(std::unique_ptr<PrintService> service);
    // Does not wait: a print under way goes on to its end (see finishAll).
    ~PrintJobs();
    PrintJobs(const PrintJobs &) = delete;
    PrintJobs &operator=(const PrintJobs &) = delete;

    // From the print's start until its outcome has been handed over.
    bool busy() const { return m_busy; }

    // Starts printing doc on a thread of its own. done runs on the application's
    // thread with the outcome (empty when printed, else the failure's message),
    // unless this is gone by then.
    void start(PrintDocument doc, std::function<void(const QString &failure)> done);

    // When the program ends: gives the prints still under way `grace` to end, then
    // abandons them (a job not yet whole is cancelled) and waits at most `cancel`
    // more. False when one is still stuck: the program must then end without
    // running its exit code under it.
    static bool finishAll(std::chrono::milliseconds grace, std::chrono::milliseconds cancel);

private:
    struct Shared;
    std::shared_ptr<PrintService> m_service;
    std::shared_ptr<Shared> m_shared;
    bool m_busy = false;
};

} // namespace printing
