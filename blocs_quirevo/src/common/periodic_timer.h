#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace quirevo {

class Clock;

// Calls `tick` every `interval` on `clock` until it is stopped or destroyed. A tick never runs
// after stop(), so the owner may go away right after stopping it; nothing is left waiting on
// the clock afterwards.
class PeriodicTimer {
public:
    PeriodicTimer(Clock& clock, std::chrono::milliseconds interval, std::function<void()> tick);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    void stop();

private:
    void schedule();

    Clock& m_clock;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_tick;
    // The pending call is tied to it: stopping deletes it, which drops the call.
    std::unique_ptr<QObject> m_context;
};

} // namespace quirevo
