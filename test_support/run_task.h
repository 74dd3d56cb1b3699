#pragma once

#include <QTest>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <qcoro/qcorotask.h>

namespace quirevo::test {

namespace detail {

struct Nothing {};

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, Nothing, T>> value;
    std::exception_ptr error;
    bool done = false;
};

// Shares the outcome: after a time-out the task runs on and still writes it.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace();
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// A task started by startTask(): the test acts (answers a dialog, advances the clock) while it runs.
template <typename T>
class StartedTask {
public:
    explicit StartedTask(QCoro::Task<T> task)
        : m_outcome(std::make_shared<detail::Outcome<T>>()) {
        detail::settle(std::move(task), m_outcome);
    }

    bool done() const { return m_outcome->done; }
    // Runs the event loop until the task ends; false when it did not end in time.
    bool waitDone(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        return QTest::qWaitFor([&] { return m_outcome->done; }, static_cast<int>(limit.count()));
    }
    // Rethrows the error the task ended with; nothing when it ended well or has not ended.
    void rethrow() const {
        if (m_outcome->error) {
            std::rethrow_exception(m_outcome->error);
        }
    }
    // The task's value once it has ended; rethrows its error.
    T result() const requires(!std::is_void_v<T>) {
        if (m_outcome->error) {
            std::rethrow_exception(m_outcome->error);
        }
        if (!m_outcome->done) {
            throw std::runtime_error("task has not ended");
        }
        return *m_outcome->value;
    }

private:
    std::shared_ptr<detail::Outcome<T>> m_outcome;
};

template <typename T>
StartedTask<T> startTask(QCoro::Task<T> task) {
    return StartedTask<T>(std::move(task));
}

// Runs the event loop until `task` ends; rethrows its error. Unlike QCoro::waitFor, an error
// does not leave the loop running for ever.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::settle(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome->done; }, static_cast<int>(limit.count()))) {
        throw std::runtime_error("task did not end in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace quirevo::test
