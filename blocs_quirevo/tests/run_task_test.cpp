#include <coroutine>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "run_task.h"

namespace quirevo {
namespace {

using namespace std::chrono_literals;

// Holds a task until the test lets it go.
struct Gate {
    std::coroutine_handle<> waiter;

    void release() {
        if (auto w = std::exchange(waiter, {})) {
            w.resume();
        }
    }

    // QCoro takes awaitables by value: the awaiter must point back at the gate.
    struct Awaiter {
        Gate& gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate.waiter = h; }
        void await_resume() const noexcept {}
    };
};

QCoro::Task<int> answerWhenReleased(Gate& gate) {
    co_await Gate::Awaiter{gate};
    co_return 42;
}

TEST(RunTask, GivesTheResultAndRethrowsTheError) {
    Gate gate;
    QCoro::Task<int> task = answerWhenReleased(gate);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&gate] { gate.release(); }, Qt::QueuedConnection);
    EXPECT_EQ(test::runTask(std::move(task)), 42);

    const auto failing = []() -> QCoro::Task<> {
        throw std::logic_error("broken");
        co_return;
    };
    EXPECT_THROW(test::runTask(failing()), std::logic_error);
}

// Its own frame, so that the frame of runTask is gone when it returns.
[[gnu::noinline]] bool givesUp(Gate& gate) {
    try {
        test::runTask(answerWhenReleased(gate), 1ms);
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

// Covers the stack where runTask's frame was while the late task ends.
[[gnu::noinline]] bool stackStaysIntact(Gate& gate) {
    constexpr std::size_t kSize = 4096;
    volatile unsigned char probe[kSize];
    for (std::size_t i = 0; i < kSize; ++i) {
        probe[i] = 0xA5;
    }
    gate.release();
    for (std::size_t i = 0; i < kSize; ++i) {
        if (probe[i] != 0xA5) {
            return false;
        }
    }
    return true;
}

// The task runs on after the time-out; its outcome must not land where runTask's frame was.
TEST(RunTask, TaskThatEndsAfterTheLimitWritesIntoNothingFreed) {
    Gate gate;
    ASSERT_TRUE(givesUp(gate));
    ASSERT_TRUE(gate.waiter) << "the task is still waiting";
    EXPECT_TRUE(stackStaysIntact(gate));
}

} // namespace
} // namespace quirevo
