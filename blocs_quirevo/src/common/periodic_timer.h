#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quirevo {

class Clock;

// Calls `tick` every `interval` on `clock` until it is stopped or destroyed. A tick never runs
// after stop(), so the owner may go away right after stopping it.
class PeriodicTimer {
public:
    PeriodicTimer(Clock& clock, std::chrono::milliseconds interval, std::function<void()> tick);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    void stop();

    struct Run; // shared with the running loop

private:
    std::shared_ptr<Run> m_run;
};

} // namespace quirevo
