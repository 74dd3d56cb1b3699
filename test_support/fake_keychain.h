#pragma once

#include <QMap>
#include <coroutine>
#include <vector>

#include "platform/keychain.h"

namespace quirevo::test {

// An in-memory credential store; setAvailable(false) makes every call fail as if no store
// could be reached, setRefusing(true) as if a locked store's unlocking was declined.
class FakeKeychain final : public Keychain {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    void setAvailable(bool available) { m_available = available; }
    void setRefusing(bool refusing) { m_refusing = refusing; }
    const QMap<QString, QString>& secrets() const { return m_secrets; }
    void clear() { m_secrets.clear(); }
    // Calls from now on wait until release(); whether they then succeed depends on setAvailable().
    void hold() { m_holding = true; }
    void release();
    int waitingCalls() const { return static_cast<int>(m_waiting.size()); }

private:
    QCoro::Task<> settle();
    void requireAvailable() const;

    QMap<QString, QString> m_secrets;
    bool m_available = true;
    bool m_refusing = false;
    bool m_holding = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace quirevo::test
