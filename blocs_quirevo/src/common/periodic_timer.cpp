/*
 * Builds a repeating timer from single delayed calls: each one runs the tick and then books its
 * successor, so at most one is pending.
 */
#include "periodic_timer.h"

#include <QPointer>

#include "clock.h"

namespace quirevo {

PeriodicTimer::PeriodicTimer(Clock& clock, std::chrono::milliseconds interval, std::function<void()> tick)
    : m_clock(clock)
    , m_interval(interval)
    , m_tick(std::move(tick))
    , m_context(std::make_unique<QObject>()) {
    schedule();
}

PeriodicTimer::~PeriodicTimer() = default;

void PeriodicTimer::stop() {
    m_context.reset();
    m_tick = nullptr;
}

void PeriodicTimer::schedule() {
    // The guard is captured by value because it must stay readable after the tick has destroyed
    // this object.
    m_clock.callAfter(m_interval, m_context.get(), [this, context = QPointer<QObject>(m_context.get())] {
        m_tick();
        // The tick may have stopped or destroyed this timer.
        if (context) {
            schedule();
        }
    });
}

} // namespace quirevo
