#pragma once

#include <QFuture>
#include <functional>
#include <memory>

#include "common/logger.h"
#include "db/db_store.h"
#include "platform/target_platform.h"

class QSqlDatabase;
class QThread;

namespace quirevo {

class Keychain;
class PathProvider;

// The SQLite file "quirevo.db" with the tables Users and Settings. SQL runs on one worker thread
// that owns the connection; keychain calls stay on the calling (user-interface) thread. The login
// token itself lives in the keychain; only when none is reachable, or it refuses, does it go into
// the file, which is then readable by this user only. Operations still waiting when the store is destroyed end
// with a DBStoreError.
class MobileDBStore final : public DBStore {
public:
    MobileDBStore(PathProvider& paths, TargetPlatform platform, Keychain& keychain);
    Q_DISABLE_COPY_MOVE(MobileDBStore)
    ~MobileDBStore() override;

    QCoro::Task<> openDb() override;

    QCoro::Task<std::optional<QString>> getCurrentToken() override;
    QCoro::Task<TokenStorage> insertToken(QString token) override;
    QCoro::Task<> clearTokens() override;

    QCoro::Task<std::optional<QString>> getSetting(QString key) override;
    QCoro::Task<> insertSetting(QString key, QString value) override;

    const QMap<QString, QString>& settings() const override { return m_settings; }

    // The database file in use; empty until openDb() has opened one.
    QString databasePath() const { return m_databasePath; }

private:
    QString _getDbDirectory(const std::optional<QString>& customPath) const;
    QString chooseDatabasePath() const;
    QCoro::Task<> _onOpenDb();
    QString tokenKey() const;
    QCoro::Task<> forgetKeychainToken(const QString& key);

    // Runs `work` on the worker with the store's connection; fails with DBStoreError when
    // `needsOpenDatabase` and no database is open.
    template <typename R>
    QFuture<R> onWorker(std::function<R(QSqlDatabase&)> work, bool needsOpenDatabase = true);

    PathProvider& m_paths;
    TargetPlatform m_platform;
    Keychain& m_keychain;
    Logger m_log;
    QMap<QString, QString> m_settings;
    std::optional<QString> m_currentToken;
    QString m_connectionName;
    QString m_databasePath;
    QFuture<void> m_opening;
    std::unique_ptr<QThread> m_worker;
    std::unique_ptr<QObject> m_workerContext;
    // False once the store is gone; operations still waiting then end without touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quirevo
