#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

class QObject;

namespace quirevo {

// Time as the logic units see it; tests put a clock of their own in its place.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Completes after `duration` has passed on this clock.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
    // Calls `action` once after `duration`, unless `context` is gone by then: the timer of a
    // widget, which must not outlive it.
    virtual void callAfter(std::chrono::milliseconds duration, QObject* context, std::function<void()> action) = 0;

    // The wall clock and Qt timers; stateless, so one instance serves everyone.
    static Clock& system();
};

} // namespace quirevo
