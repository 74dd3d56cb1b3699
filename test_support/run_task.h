#pragma once

#include <QTest>

#include <chrono>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace quirevo::test {

namespace detail {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Outcome<T>* outcome) {
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// Runs the event loop until `task` ends; rethrows its error. Unlike QCoro::waitFor, an error
// does not leave the loop running for ever.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    detail::Outcome<T> outcome;
    detail::settle(std::move(task), &outcome);
    if (!QTest::qWaitFor([&] { return outcome.done; }, static_cast<int>(limit.count()))) {
        throw std::runtime_error("task did not end in time");
    }
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return std::move(*outcome.value);
}

} // namespace quirevo::test
