#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "service_clock.h"

namespace quirevo::backend {

struct LoginThrottleSettings {
    // This many failed logins in a row lock for firstLock; each further one doubles the lock,
    // up to longestLock.
    int failuresBeforeLock = 5;
    std::chrono::seconds firstLock{1};
    std::chrono::seconds longestLock{15 * 60};
    // A key without a failure for this long starts again from zero.
    std::chrono::seconds forgetAfter{60 * 60};
};

// Counts failed logins per account and per client address, so that guessing a PIN or password
// costs hours instead of minutes. Both counts lock on their own.
class LoginThrottle final {
public:
    LoginThrottle(ServiceClock clock, LoginThrottleSettings settings);

    // How long the caller still has to wait, or nullopt when a login may be tried now.
    std::optional<std::chrono::seconds> lockedFor(const std::string& account, const std::string& address);
    void failed(const std::string& account, const std::string& address);
    // The account's count starts again; the address keeps its count, or one account of one's own
    // would reset the guessing on all others.
    void succeeded(const std::string& account);

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure;
        std::chrono::steady_clock::time_point lockedUntil;
    };
    using Table = std::map<std::string, Record>;

    void count(Table& table, const std::string& key, std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::seconds> remaining(Table& table, const std::string& key,
                                                  std::chrono::steady_clock::time_point now);
    void forgetOld(Table& table, std::chrono::steady_clock::time_point now);

    ServiceClock m_clock;
    LoginThrottleSettings m_settings;
    std::mutex m_mutex;
    Table m_accounts;
    Table m_addresses;
};

} // namespace quirevo::backend
