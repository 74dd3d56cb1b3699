#pragma once

#include "common/clock.h"

#include <coroutine>
#include <vector>

namespace quirevo::test {

// A clock that moves only when the test advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0)));

    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

    void setNow(const QDateTime& now) { m_now = now; }
    // Moves time on and wakes every sleeper whose time has come, in deadline order.
    void advance(std::chrono::milliseconds duration);
    std::size_t sleepers() const { return m_sleepers.size(); }

private:
    struct Sleeper {
        QDateTime deadline;
        std::coroutine_handle<> handle;
    };
    QDateTime m_now;
    std::vector<Sleeper> m_sleepers;
};

} // namespace quirevo::test
