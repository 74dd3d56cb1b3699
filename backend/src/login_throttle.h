#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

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
//
// An attempt counts as failed from its start, and an account has one check under way at a time:
// guesses sent in parallel see each other's counts instead of all passing the lock before the
// first failure is known.
class LoginThrottle final {
public:
    // A login allowed to check its secret now; ends the account's check when it goes.
    class Attempt final {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        // The secret was right: the account's count starts again; the address loses only this
        // attempt, or one account of one's own would reset the guessing on all others.
        void succeeded();

    private:
        friend class LoginThrottle;
        Attempt(LoginThrottle& throttle, std::string account, std::string address, int addressFailuresBefore);

        LoginThrottle* m_throttle;
        std::string m_account;
        std::string m_address;
        int m_addressFailuresBefore;
    };

    LoginThrottle(ServiceClock clock, LoginThrottleSettings settings);

    // Waits while another login checks the same account, then either counts this attempt as failed
    // and lets it check, or answers how long the caller still has to wait.
    std::variant<Attempt, std::chrono::seconds> begin(const std::string& account, const std::string& address);

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure;
        std::chrono::steady_clock::time_point lockedUntil;
        // What the last counted failure replaced, to take it back exactly.
        std::chrono::steady_clock::time_point lockedBefore;
    };
    using Table = std::map<std::string, Record>;

    void succeeded(const std::string& account, const std::string& address, int addressFailuresBefore);
    void finished(const std::string& account);
    void count(Table& table, const std::string& key, std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::seconds> remaining(Table& table, const std::string& key,
                                                  std::chrono::steady_clock::time_point now);
    void forgetOld(Table& table, std::chrono::steady_clock::time_point now);

    ServiceClock m_clock;
    LoginThrottleSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_checkEnded;
    Table m_accounts;
    Table m_addresses;
    std::set<std::string> m_checking;
};

} // namespace quirevo::backend
