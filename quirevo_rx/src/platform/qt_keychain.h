#pragma once

#include "platform/keychain.h"

namespace quirevo {

// The system's credential store through QtKeychain (Secret Service or KWallet on Linux, Keychain
// on macOS, Credential Manager on Windows). Jobs run on the calling thread's event loop.
class QtKeychain final : public Keychain {
public:
    QtKeychain();
    Q_DISABLE_COPY_MOVE(QtKeychain)
    ~QtKeychain() override = default;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

private:
    QCoro::Task<> requireReachable() const;

    QString m_service;
};

} // namespace quirevo
