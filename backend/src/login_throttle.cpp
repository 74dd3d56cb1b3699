#include "login_throttle.h"

#include <algorithm>

namespace quirevo::backend {

namespace {

// Bounds the tables when many names or addresses are tried.
constexpr std::size_t kForgetAbove = 10000;

} // namespace

LoginThrottle::LoginThrottle(ServiceClock clock, LoginThrottleSettings settings)
    : m_clock(std::move(clock))
    , m_settings(settings) {}

std::optional<std::chrono::seconds> LoginThrottle::lockedFor(const std::string& account, const std::string& address) {
    const std::lock_guard lock(m_mutex);
    const auto now = m_clock();
    const auto byAccount = remaining(m_accounts, account, now);
    const auto byAddress = remaining(m_addresses, address, now);
    if (!byAccount && !byAddress) {
        return std::nullopt;
    }
    return std::max(byAccount.value_or(std::chrono::seconds(0)), byAddress.value_or(std::chrono::seconds(0)));
}

void LoginThrottle::failed(const std::string& account, const std::string& address) {
    const std::lock_guard lock(m_mutex);
    const auto now = m_clock();
    count(m_accounts, account, now);
    count(m_addresses, address, now);
}

void LoginThrottle::succeeded(const std::string& account) {
    const std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
}

void LoginThrottle::count(Table& table, const std::string& key, std::chrono::steady_clock::time_point now) {
    if (table.size() > kForgetAbove) {
        forgetOld(table, now);
    }
    auto& record = table[key];
    if (record.failures > 0 && now - record.lastFailure > m_settings.forgetAfter) {
        record = Record{};
    }
    ++record.failures;
    record.lastFailure = now;
    const int over = record.failures - m_settings.failuresBeforeLock;
    if (over >= 0) {
        // Doubling from the first lock, without overflowing the shift.
        auto lockTime = m_settings.firstLock * (std::int64_t{1} << std::min(over, 30));
        lockTime = std::min<std::chrono::seconds>(lockTime, m_settings.longestLock);
        record.lockedUntil = now + lockTime;
    }
}

std::optional<std::chrono::seconds> LoginThrottle::remaining(Table& table, const std::string& key,
                                                             std::chrono::steady_clock::time_point now) {
    const auto found = table.find(key);
    if (found == table.end() || found->second.lockedUntil <= now) {
        return std::nullopt;
    }
    // Rounded up: a client that waits the answered seconds may try again.
    const auto left = found->second.lockedUntil - now;
    return std::chrono::ceil<std::chrono::seconds>(left);
}

void LoginThrottle::forgetOld(Table& table, std::chrono::steady_clock::time_point now) {
    std::erase_if(table, [&](const auto& entry) {
        return entry.second.lockedUntil <= now && now - entry.second.lastFailure > m_settings.forgetAfter;
    });
}

} // namespace quirevo::backend
