#include "fake_keychain.h"

#include "parked.h"

namespace quirevo::test {

QCoro::Task<> FakeKeychain::settle() {
    // Without a hold this finishes without suspending.
    if (m_holding) {
        co_await Parked{m_waiting};
    }
}

void FakeKeychain::release() {
    m_holding = false;
    // Swapped into a temporary, so calls parked during the loop cannot disturb it.
    for (auto waiter : std::exchange(m_waiting, {})) {
        waiter.resume();
    }
}

void FakeKeychain::requireAvailable() const {
    if (!m_available) {
        throw KeychainUnavailable("fake keychain switched off");
    }
    if (m_refusing) {
        throw KeychainError("fake keychain locked, unlocking declined");
    }
}

QCoro::Task<std::optional<QString>> FakeKeychain::read(QString key) {
    co_await settle();
    requireAvailable();
    const auto found = m_secrets.constFind(key);
    co_return found == m_secrets.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> FakeKeychain::write(QString key, QString secret) {
    co_await settle();
    requireAvailable();
    m_secrets.insert(key, secret);
}

QCoro::Task<> FakeKeychain::remove(QString key) {
    co_await settle();
    requireAvailable();
    m_secrets.remove(key);
}

} // namespace quirevo::test
