#include "fake_keychain.h"

namespace quirevo::test {

void FakeKeychain::requireAvailable() const {
    if (!m_available) {
        throw KeychainUnavailable("fake keychain switched off");
    }
}

QCoro::Task<std::optional<QString>> FakeKeychain::read(QString key) {
    requireAvailable();
    const auto found = m_secrets.constFind(key);
    co_return found == m_secrets.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> FakeKeychain::write(QString key, QString secret) {
    requireAvailable();
    m_secrets.insert(key, secret);
    co_return;
}

QCoro::Task<> FakeKeychain::remove(QString key) {
    requireAvailable();
    m_secrets.remove(key);
    co_return;
}

} // namespace quirevo::test
