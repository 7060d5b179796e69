#pragma once

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace printing {

// Sends documents off the window's thread (core::runAside), so the window goes on
// painting and answering while the service works or hangs. Every print started is
// sent: one started while another is being sent waits behind it and is sent after
// it, in the order they were started. A print the user confirmed is carried through
// even when its window has gone.
class PrintJobs
{
public:
    explicit PrintJobs(std::unique_ptr<PrintService> service);
    // Does not wait: the prints started go on to their end (see finishAll).
    ~PrintJobs();
    PrintJobs(const PrintJobs &) = delete;
    PrintJobs &operator=(const PrintJobs &) = delete;

    // From a print's start until the outcome of every print started has been taken in.
    bool busy() const { return m_unsettled > 0; }

    // Makes the document with `make` and prints it, both on a thread of its own (a
    // million-line document is not made on the window's thread), after the prints
    // started before it; throws core::Error, with nothing started, when no thread can
    // be had. Once the outcome is certain, on the window's thread: `ended` runs
    // unless this is gone by then, and a failure, whatever `make` or the service
    // threw, goes to `failed`, in Italian, whether or not this is still there.
    void start(std::function<PrintDocument()> make, std::function<void()> ended,
               std::function<void(const QString &)> failed);

    // Prints started and not ended: waiting, being sent, tidying up with the
    // service, or with their outcome not yet taken in on the window's thread. Any thread.
    static int sending();

    // When the program's windows have gone: runs the event loop (so that a failure
    // can still be shown and answered) until every print has ended. Each ends by
    // itself within its service's bound, unless its outcome is known and only its
    // tidying-up with the service hangs: that is given up once `tidyBound` has
    // passed since that print's own sending began.
    static void finishAll(std::chrono::milliseconds tidyBound);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_unsettled = 0;
};

} // namespace printing
