#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quirevo {

// The credential store refused or failed an operation.
class KeychainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No credential store can be reached at all (for example no Secret Service on the session bus);
// callers may then keep the secret elsewhere.
class KeychainUnavailable final : public KeychainError {
public:
    using KeychainError::KeychainError;
};

// Secrets in the system's credential store, each under a key. Failures throw KeychainError,
// or KeychainUnavailable when no store is reachable.
class Keychain {
public:
    virtual ~Keychain() = default;

    // The secret under `key`, or nullopt when there is none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace quirevo
