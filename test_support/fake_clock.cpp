/*
 * Simulates time for tests: sleeps and delayed calls are stored with an absolute deadline, and
 * only advance() fires them. It runs due calls first and then resumes due sleepers, all inside the
 * caller's stack. setNow() changes the time without firing anything.
 */
#include "fake_clock.h"

#include <algorithm>

namespace quirevo::test {

namespace {

template <typename Sleepers, typename Deadline>
struct SleepAwaiter {
    Sleepers& sleepers;
    Deadline deadline;
    bool await_ready() const noexcept { return false; }
    // Even a sleep of zero is parked here and waits for an advance().
    void await_suspend(std::coroutine_handle<> h) { sleepers.push_back({deadline, h}); }
    void await_resume() const noexcept {}
};

} // namespace

FakeClock::FakeClock(QDateTime start)
    : m_now(std::move(start)) {}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration) {
    co_await SleepAwaiter<std::vector<Sleeper>, QDateTime>{m_sleepers, m_now.addMSecs(duration.count())};
}

void FakeClock::callAfter(std::chrono::milliseconds duration, QObject* context, std::function<void()> action) {
    // A null context looks the same as a destroyed one, so such a call is dropped without running.
    m_calls.push_back({m_now.addMSecs(duration.count()), QPointer<QObject>(context), std::move(action)});
}

std::size_t FakeClock::pendingCalls() const {
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return !c.context.isNull(); }));
}

void FakeClock::advance(std::chrono::milliseconds duration) {
    m_now = m_now.addMSecs(duration.count());
    // Timers first, in deadline order; one may start another, which waits for the next advance.
    std::vector<Call> dueCalls;
    // Due calls are moved out before any runs, so an action may add to m_calls through
    // callAfter().
    std::erase_if(m_calls, [&](Call& c) {
        if (c.deadline <= m_now) {
            dueCalls.push_back(std::move(c));
            return true;
        }
        return c.context.isNull();
    });
    // Equal deadlines keep their order of registration. After advancing 10 s, a 3 s timer runs
    // before a 5 s one, but both see now() at the full 10 s.
    std::stable_sort(dueCalls.begin(), dueCalls.end(),
                     [](const Call& a, const Call& b) { return a.deadline < b.deadline; });
    for (const Call& c : dueCalls) {
        // Checked again because an earlier action may have destroyed this context.
        if (c.context) {
            c.action();
        }
    }
    // Collected after the calls have run, so a zero sleep started by one of them still wakes in
    // this round.
    std::vector<Sleeper> due;
    std::erase_if(m_sleepers, [&](const Sleeper& s) {
        if (s.deadline <= m_now) {
            due.push_back(s);
            return true;
        }
        return false;
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const Sleeper& a, const Sleeper& b) { return a.deadline < b.deadline; });
    for (const Sleeper& s : due) {
        s.handle.resume();
    }
}

} // namespace quirevo::test
