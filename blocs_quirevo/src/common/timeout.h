#pragma once

#include <QObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "clock.h"

namespace quirevo {

namespace detail {

template <typename T>
struct Race {
    std::optional<T> value;
    std::exception_ptr error;
    bool decided = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    // The time limit's timer ends with the race: nothing waits on the clock once it is decided.
    std::unique_ptr<QObject> timerContext;

    void decide() {
        decided = true;
        if (auto w = std::exchange(waiter, {})) {
            w.resume();
        }
    }

    struct Awaiter {
        Race& race;
        bool await_ready() const noexcept { return race.decided; }
        void await_suspend(std::coroutine_handle<> h) noexcept { race.waiter = h; }
        void await_resume() const noexcept {}
    };
};

template <typename T>
QCoro::Task<> runContestant(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    try {
        T value = co_await std::move(task);
        if (!race->decided) {
            race->value = std::move(value);
            race->decide();
        }
    } catch (...) {
        if (!race->decided) {
            race->error = std::current_exception();
            race->decide();
        }
    }
}

} // namespace detail

// Waits for `task` at most `limit`. Yields nullopt when the limit passed first; the task is not
// cancelled and runs on to its end. Errors of the task are rethrown.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, Clock& clock, std::chrono::milliseconds limit) {
    auto race = std::make_shared<detail::Race<T>>();
    detail::runContestant(std::move(task), race);
    if (!race->decided) {
        race->timerContext = std::make_unique<QObject>();
        clock.callAfter(limit, race->timerContext.get(), [weak = std::weak_ptr(race)] {
            if (auto r = weak.lock(); r && !r->decided) {
                r->timedOut = true;
                r->decide();
            }
        });
    }
    co_await typename detail::Race<T>::Awaiter{*race};
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    if (race->timedOut) {
        co_return std::nullopt;
    }
    co_return std::move(race->value);
}

} // namespace quirevo
