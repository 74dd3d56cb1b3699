#include "fake_backend.h"

#include <qcoro/qcorotimer.h>

#include "exceptions/api_exception.h"

namespace quirevo::test {

using namespace std::chrono_literals;

namespace {

// Suspends unconditionally, so send() first checks that no outcome is stored yet; nothing would
// wake it otherwise.
struct HeldAwaiter {
    HeldAnswer& held;
    std::coroutine_handle<>& slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { slot = h; }
    void await_resume() const noexcept {}
};

} // namespace

void HeldAnswer::answer(int status, QByteArray body) {
    m_response = ApiResponse(status, std::move(body));
    // The outcome is stored before this, as the resumed send() reads it at once. Emptying m_waiter
    // first keeps a second answer from resuming the same handle.
    if (auto w = std::exchange(m_waiter, {})) {
        w.resume();
    }
}

void HeldAnswer::fail(const QString& networkError) {
    m_error = networkError;
    if (auto w = std::exchange(m_waiter, {})) {
        w.resume();
    }
}

void FakeBackend::reply(int status, QByteArray body) {
    m_script.push_back(Scripted{ApiResponse(status, std::move(body)), std::nullopt, nullptr});
}

void FakeBackend::failWith(const QString& networkError, Unreached why) {
    m_script.push_back(Scripted{std::nullopt, networkError, nullptr, why});
}

std::shared_ptr<HeldAnswer> FakeBackend::hold() {
    auto held = std::make_shared<HeldAnswer>();
    m_script.push_back(Scripted{std::nullopt, std::nullopt, held});
    return held;
}

QCoro::Task<ApiResponse> FakeBackend::send(const ApiRequest& request, ConnectionMode mode) {
    m_sent.append(Sent{request, mode});
    if (m_script.empty()) {
        throw NetworkError(QStringLiteral("no answer scripted for ") + request.toString());
    }
    Scripted next = std::move(m_script.front());
    m_script.pop_front();
    if (next.held) {
        auto held = next.held;
        if (!held->m_response && !held->m_error) {
            co_await HeldAwaiter{*held, held->m_waiter};
        }
        next.response = held->m_response;
        next.error = held->m_error;
    } else {
        co_await QCoro::sleepFor(0ms); // a real answer never arrives inside send()
    }
    if (next.error) {
        throw NetworkError(*next.error, next.why);
    }
    co_return *next.response;
}

} // namespace quirevo::test
