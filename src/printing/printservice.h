#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace printing {

struct PrintDocument;

// The longest a print waits on a print service that gives no sign of progress
// before it gives up and cancels its job.
inline constexpr std::chrono::milliseconds PrintBound{30000};

// Where a finished document goes: the system's default printer. Plain data in,
// no widgets and no shared state, so a print may run off the window's thread.
class PrintService
{
public:
    virtual ~PrintService() = default;
    // Hands doc to the default printer and returns once the service has accepted
    // the whole job and let it print. Throws core::Error with an Italian message (and the service's
    // reason) when it cannot; a document that failed is never printed in part.
    virtual void print(const PrintDocument &doc) = 0;
    // The outcome of a print as soon as it is known: empty once the service has the
    // whole job and has let it print, else the failure's message.
    using Outcome = std::function<void(const QString &failure)>;
    // Prints as print() does, and tells `known` (on the printing thread, at most
    // once) as soon as the outcome is certain. The call may then go on tidying up
    // with the service (cancelling a job that failed) for as long as the service
    // takes, unless `abandon` is set: set from any thread when the program ends,
    // it makes this print (and this one only) stop waiting on the service at once;
    // a job it created is cancelled, or stays held and never prints.
    virtual void send(const PrintDocument &doc, const Outcome &known, const std::atomic<bool> &abandon)
    {
        static_cast<void>(known);
        static_cast<void>(abandon);
        print(doc);
    }
};

// Stands in where no service was given: every print fails with a message.
class NoPrintService final : public PrintService
{
public:
    void print(const PrintDocument &doc) override;
};

} // namespace printing
