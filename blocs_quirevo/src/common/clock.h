#pragma once

#include <QDateTime>

#include <chrono>
#include <qcoro/qcorotask.h>

namespace quirevo {

// Time as the logic units see it; tests put a clock of their own in its place.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Completes after `duration` has passed on this clock.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // The wall clock and Qt timers; stateless, so one instance serves everyone.
    static Clock& system();
};

} // namespace quirevo
