#pragma once

#include "platform/keychain.h"

#include <QMap>

namespace quirevo::test {

// An in-memory credential store; setAvailable(false) makes every call fail as if no store
// could be reached.
class FakeKeychain final : public Keychain {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    void setAvailable(bool available) { m_available = available; }
    const QMap<QString, QString>& secrets() const { return m_secrets; }
    void clear() { m_secrets.clear(); }

private:
    void requireAvailable() const;

    QMap<QString, QString> m_secrets;
    bool m_available = true;
};

} // namespace quirevo::test
