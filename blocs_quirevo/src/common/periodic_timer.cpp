#include "periodic_timer.h"

#include "clock.h"

#include <qcoro/qcorotask.h>

namespace quirevo {

struct PeriodicTimer::Run {
    bool stopped = false;
    std::function<void()> tick;
};

namespace {

// Holds only the shared run record, never the owner, so a stopped timer touches nothing freed.
QCoro::Task<> runPeriodically(Clock& clock, std::chrono::milliseconds interval,
                              std::shared_ptr<PeriodicTimer::Run> run) {
    while (!run->stopped) {
        co_await clock.sleep(interval);
        if (run->stopped) {
            break;
        }
        run->tick();
    }
}

} // namespace

PeriodicTimer::PeriodicTimer(Clock& clock, std::chrono::milliseconds interval, std::function<void()> tick)
    : m_run(std::make_shared<Run>()) {
    m_run->tick = std::move(tick);
    runPeriodically(clock, interval, m_run);
}

PeriodicTimer::~PeriodicTimer() { stop(); }

void PeriodicTimer::stop() {
    m_run->stopped = true;
    m_run->tick = nullptr;
}

} // namespace quirevo
