#pragma once

#include <coroutine>
#include <vector>

namespace quirevo::test {

// Suspends a coroutine into `waiting` until the fake that owns the list resumes it.
struct Parked {
    std::vector<std::coroutine_handle<>>& waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { waiting.push_back(h); }
    void await_resume() const noexcept {}
};

} // namespace quirevo::test
