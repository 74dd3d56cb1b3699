#pragma once

#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quirevo {

// A store operation that failed in the database, or was asked for while no database is open.
class DBStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a remembered login token went.
enum class TokenStorage {
    Keychain,            // the system's credential store
    FileWithoutKeychain, // the database file, readable by this user only: no credential store exists
    FileKeychainRefused, // the same: the store exists but refused (locked, or its unlocking was declined)
};

// The local store of the remembered login token and the local settings. Every operation runs
// off the user-interface thread and completes when the database work is done.
class DBStore {
public:
    virtual ~DBStore() = default;

    // Opens (and on first use creates) the database; a second call yields the same database.
    virtual QCoro::Task<> openDb() = 0;

    virtual QCoro::Task<std::optional<QString>> getCurrentToken() = 0;
    // Fails, storing nothing, on a token that is not Base64 or decodes to no bytes.
    virtual QCoro::Task<TokenStorage> insertToken(QString token) = 0;
    virtual QCoro::Task<> clearTokens() = 0;

    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    // Replaces the row of `key`; does not change settings().
    virtual QCoro::Task<> insertSetting(QString key, QString value) = 0;

    // "theme" and "camera_disabled" as read at opening; a missing row leaves its key out.
    virtual const QMap<QString, QString>& settings() const = 0;
};

} // namespace quirevo
