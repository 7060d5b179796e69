#pragma once

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace printing {

// Sends documents off the window's thread (tk::runAside), one print at a time, so
// the window goes on painting and answering while the service works or hangs. A
// print the user confirmed is carried through even when its window has gone.
class PrintJobs
{
public:
    explicit PrintJobs(std::unique_ptr<PrintService> service);
    // Does not wait: a print under way goes on to its end (see finishAll).
    ~PrintJobs();
    PrintJobs(const PrintJobs &) = delete;
    PrintJobs &operator=(const PrintJobs &) = delete;

    // From the print's start until its outcome has been taken in.
    bool busy() const { return m_busy; }

    // Makes the document with `make` and prints it, both on a thread of its own (a
    // million-line document is not made on the window's thread); throws tk::Error,
    // with nothing started, when no thread can be had. Once the outcome is certain,
    // on the window's thread: `ended` runs unless this is gone by then, and a
    // failure, `make`'s tk::Error included, goes to `failed` whether or not this is
    // still there.
    void start(std::function<PrintDocument()> make, std::function<void()> ended,
               std::function<void(const QString &)> failed);

    // Prints whose sending thread has not ended. Any thread.
    static int sending();

    // When the program's windows have gone: runs the event loop (so that a failure
    // can still be shown) until every print has ended. Each ends by itself within
    // its service's bound, unless its outcome is known and only its tidying-up with
    // the service hangs: that is given up after `tidyBound`.
    static void finishAll(std::chrono::milliseconds tidyBound);

private:
    struct Shared;
    std::shared_ptr<PrintService> m_service;
    std::shared_ptr<Shared> m_shared;
    bool m_busy = false;
};

} // namespace printing
