#pragma once

#include "printing/printservice.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace printing {

enum class SendStep;

// The print service of CUPS: each document becomes one PDF job on the default
// destination, looked up afresh for every print. Every failure of the service
// becomes a tk::Error, and so does a service that stops answering for `bound`.
class CupsBackend final : public PrintService
{
public:
    explicit CupsBackend(std::chrono::milliseconds bound = PrintBound) : m_bound(bound) { }

    void print(const PrintDocument &doc) override { send(doc, {}); }
    void send(const PrintDocument &doc, const Outcome &known) override;
    void abandon() override { m_abandon = true; }

    // The id of the last job the service accepted from this backend; 0 before the first.
    int lastJobId() const { return m_lastJobId.load(); }

    // Called on the printing thread after each step of a job (tests stop the service there).
    void onStep(std::function<void(SendStep)> watcher) { m_onStep = std::move(watcher); }

private:
    const std::chrono::milliseconds m_bound;
    std::atomic<bool> m_abandon{false};
    std::atomic<int> m_lastJobId{0};
    std::function<void(SendStep)> m_onStep;
};

} // namespace printing
