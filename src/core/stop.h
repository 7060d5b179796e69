#pragma once

#include <atomic>
#include <exception>

namespace core {

// Asks long work (a folder read) to stop at its next step, once nobody needs its
// result. The asker may take the request back while the work has not yet acted on
// it: a read of the same folder asked for again goes on with the same thread.
class StopSignal
{
public:
    // Window's thread.
    void ask() { m_state.store(Asked); }
    // Window's thread: false if the work has already stopped.
    bool withdraw()
    {
        int asked = Asked;
        return m_state.compare_exchange_strong(asked, Going) || m_state.load() == Going;
    }
    // The work's thread, between its steps: true once the work is to stop; it then
    // stops, and the request can no longer be taken back.
    bool stopNow()
    {
        int asked = Asked;
        return m_state.compare_exchange_strong(asked, Taken) || m_state.load() == Taken;
    }

private:
    enum { Going, Asked, Taken };
    std::atomic<int> m_state{Going};
};

// Thrown by work that stopped on request: it has no result, and nobody is told.
struct Stopped : std::exception
{
    const char *what() const noexcept override { return "stopped"; }
};

// Throws Stopped when `stop` says so; nothing without a signal.
inline void stopPoint(StopSignal *stop)
{
    if (stop && stop->stopNow())
        throw Stopped();
}

} // namespace core
