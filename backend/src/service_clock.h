#pragma once

#include <chrono>
#include <functional>

namespace quirevo::backend {

// The service's notion of "now" for lockouts and deadlines; tests put a clock of their own in.
using ServiceClock = std::function<std::chrono::steady_clock::time_point()>;

inline ServiceClock realClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace quirevo::backend
