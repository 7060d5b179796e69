#pragma once

#include "printing/printservice.h"

#include <atomic>
#include <chrono>
#include <functional>

#include <QString>

namespace printing {

enum class SendStep;

// The print service of CUPS: each document becomes one PDF job on the default
// destination, looked up afresh for every print. Every failure of the service
// becomes a core::Error, and so does a service that stops answering for `bound`.
class CupsBackend final : public PrintService
{
public:
    explicit CupsBackend(std::chrono::milliseconds bound = PrintBound) : m_bound(bound) { }

    void print(const PrintDocument &doc) override;
    void send(const PrintDocument &doc, const Outcome &known, const std::atomic<bool> &abandon) override;

    // The id of the last job the service accepted and let print from this backend;
    // 0 before the first.
    int lastJobId() const { return m_lastJobId.load(); }

    // Called on the printing thread after each step of a job (tests stop the service there).
    void onStep(std::function<void(SendStep)> watcher) { m_onStep = std::move(watcher); }
    // Tests: called on the layout's thread before each document is laid out, where
    // they make the layout fail as only a broken system would (out of memory, ...).
    void onLayout(std::function<void()> hook) { m_onLayout = std::move(hook); }
    // Tests: stands in for a service that refuses to let a job print, which no real
    // server can be made to do (SendControl::refuseRelease).
    void onRelease(std::function<QString(int job)> refuse) { m_refuseRelease = std::move(refuse); }

private:
    const std::chrono::milliseconds m_bound;
    std::atomic<int> m_lastJobId{0};
    std::function<void(SendStep)> m_onStep;
    std::function<void()> m_onLayout;
    std::function<QString(int job)> m_refuseRelease;
};

} // namespace printing
