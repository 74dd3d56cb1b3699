#pragma once

#include <QPointer>
#include <coroutine>
#include <functional>
#include <vector>

#include "common/clock.h"

namespace quirevo::test {

// A clock that moves only when the test advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0)));

    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    void callAfter(std::chrono::milliseconds duration, QObject* context, std::function<void()> action) override;

    void setNow(const QDateTime& now) { m_now = now; }
    // Moves time on and wakes every sleeper whose time has come, in deadline order.
    void advance(std::chrono::milliseconds duration);
    std::size_t sleepers() const { return m_sleepers.size(); }
    // Timers of callAfter() whose context still lives.
    std::size_t pendingCalls() const;

private:
    struct Sleeper {
        QDateTime deadline;
        std::coroutine_handle<> handle;
    };
    struct Call {
        QDateTime deadline;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    QDateTime m_now;
    std::vector<Sleeper> m_sleepers;
    std::vector<Call> m_calls;
};

} // namespace quirevo::test
