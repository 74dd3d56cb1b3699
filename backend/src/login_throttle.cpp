/*
 * Slows down repeated logins by keeping failure records per account and per address under one
 * mutex. begin() either answers a wait time or books the attempt as failed in both tables and
 * marks the account as being checked. The Attempt it returns takes the booking back through
 * succeeded() and releases the account in its destructor. An attempt dropped without succeeded()
 * therefore stays counted as a failure.
 */
#include "login_throttle.h"

#include <algorithm>
#include <utility>

namespace quirevo::backend {

namespace {

// Bounds the tables when many names or addresses are tried.
constexpr std::size_t kForgetAbove = 10000;

} // namespace

LoginThrottle::Attempt::Attempt(LoginThrottle& throttle, std::string account, std::string address,
                                int addressFailuresBefore)
    : m_throttle(&throttle)
    , m_account(std::move(account))
    , m_address(std::move(address))
    , m_addressFailuresBefore(addressFailuresBefore) {}

// The moved-from attempt is left with a null throttle, so its destructor does not release an
// account that the new owner is still checking.
LoginThrottle::Attempt::Attempt(Attempt&& other) noexcept
    : m_throttle(std::exchange(other.m_throttle, nullptr))
    , m_account(std::move(other.m_account))
    , m_address(std::move(other.m_address))
    , m_addressFailuresBefore(other.m_addressFailuresBefore) {}

LoginThrottle::Attempt::~Attempt() {
    if (m_throttle) {
        m_throttle->finished(m_account);
    }
}

// Call at most once per attempt: each call takes one failure off the address.
void LoginThrottle::Attempt::succeeded() {
    if (m_throttle) {
        m_throttle->succeeded(m_account, m_address, m_addressFailuresBefore);
    }
}

LoginThrottle::LoginThrottle(ServiceClock clock, LoginThrottleSettings settings)
    : m_clock(std::move(clock))
    , m_settings(settings) {}

std::variant<LoginThrottle::Attempt, std::chrono::seconds> LoginThrottle::begin(const std::string& account,
                                                                                const std::string& address) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The clock and both locks are read again on each pass, because wait() gives up the mutex
        // and the account may have been locked meanwhile.
        const auto now = m_clock();
        const auto byAccount = remaining(m_accounts, account, now);
        const auto byAddress = remaining(m_addresses, address, now);
        if (byAccount || byAddress) {
            return std::max(byAccount.value_or(std::chrono::seconds(0)), byAddress.value_or(std::chrono::seconds(0)));
        }
        if (!m_checking.contains(account)) {
            break;
        }
        // The check under way may end in the failure that locks the account.
        m_checkEnded.wait(lock);
    }
    const auto now = m_clock();
    // Must be read before count() raises it; succeeded() compares against this value to see
    // whether other attempts were counted in between.
    const auto found = m_addresses.find(address);
    const int addressFailuresBefore = found == m_addresses.end() ? 0 : found->second.failures;
    count(m_accounts, account, now);
    count(m_addresses, address, now);
    m_checking.insert(account);
    return Attempt(*this, account, address, addressFailuresBefore);
}

void LoginThrottle::succeeded(const std::string& account, const std::string& address, int addressFailuresBefore) {
    const std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
    const auto found = m_addresses.find(address);
    if (found == m_addresses.end() || found->second.failures == 0) {
        return;
    }
    auto& record = found->second;
    // With 4 failures before, this attempt made it 5. If it is still 5, the lock this attempt
    // replaced is put back; at 6 another attempt was counted later, and its lock stays while the
    // reduced count is at the limit.
    const bool countedLast = record.failures == addressFailuresBefore + 1;
    --record.failures;
    if (countedLast) {
        record.lockedUntil = record.lockedBefore;
    } else if (record.failures < m_settings.failuresBeforeLock) {
        // Others from the address counted meanwhile; below the limit there is no lock.
        record.lockedUntil = {};
    }
}

void LoginThrottle::finished(const std::string& account) {
    {
        const std::lock_guard lock(m_mutex);
        m_checking.erase(account);
    }
    // Waiters for different accounts share this condition variable, so waking just one could pick
    // the wrong account and leave the right one asleep.
    m_checkEnded.notify_all();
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
    record.lockedBefore = record.lockedUntil;
    // With the default settings the 5th failure gives over = 0 and 1 second, the 6th 2 seconds,
    // and the 15th 1024 seconds, cut to 900.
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
    // Entries still locked stay even when their last failure is old, so a sweep cannot lift a
    // lock.
    std::erase_if(table, [&](const auto& entry) {
        return entry.second.lockedUntil <= now && now - entry.second.lastFailure > m_settings.forgetAfter;
    });
}

} // namespace quirevo::backend
