#pragma once

#include <QList>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "db/db_store.h"
#include "qt_printers.h"

namespace quirevo::test {

// An in-memory local store. Every write is recorded and finishes asynchronously, as the real
// database's does; writes can be made to fail or to wait until the test lets them go.
class FakeDBStore final : public DBStore {
public:
    using Write = std::pair<QString, QString>;

    // The settings as if read at opening; settings() keeps returning them after writes.
    explicit FakeDBStore(QMap<QString, QString> loadedSettings = {});
    ~FakeDBStore() override;
    FakeDBStore(const FakeDBStore&) = delete;
    FakeDBStore& operator=(const FakeDBStore&) = delete;

    QCoro::Task<> openDb() override;
    QCoro::Task<std::optional<QString>> getCurrentToken() override;
    QCoro::Task<TokenStorage> insertToken(QString token) override;
    QCoro::Task<> clearTokens() override;
    QCoro::Task<std::optional<QString>> getSetting(QString key) override;
    QCoro::Task<> insertSetting(QString key, QString value) override;
    const QMap<QString, QString>& settings() const override { return m_loaded; }

    // Rows of the settings table: the loaded ones plus every write that succeeded.
    const QMap<QString, QString>& rows() const { return m_rows; }
    // Every completed setting write, in order; failed writes are not in it.
    const QList<Write>& writes() const { return m_writes; }
    const std::optional<QString>& token() const { return m_token; }
    int openCount() const { return m_openCount; }
    // Settings read so far; the reader has gone on by the time the count rises.
    int settingReads() const { return m_settingReads; }

    // Where tokens written from now on are said to go.
    void storeTokensIn(TokenStorage storage) { m_tokenStorage = storage; }
    // Writes from now on fail with std::runtime_error carrying `message`; nullopt to heal.
    void failWrites(std::optional<QString> message) { m_failure = std::move(message); }
    // Writes from now on wait until release().
    void holdWrites() { m_holding = true; }
    // Lets every waiting write finish and stops holding new ones.
    void release();
    // New writes go through again; the waiting ones wait on until release().
    void holdNoMore() { m_holding = false; }
    int waitingWrites() const { return static_cast<int>(m_waiting.size()); }
    // Opening waits from now on until openNow(): a database that answers late.
    void holdOpening() { m_holdingOpen = true; }
    // Lets every waiting opening finish and stops holding new ones.
    void openNow();

private:
    QCoro::Task<> later();
    QCoro::Task<> settle();

    QMap<QString, QString> m_loaded;
    QMap<QString, QString> m_rows;
    QList<Write> m_writes;
    std::optional<QString> m_token;
    std::optional<QString> m_failure;
    TokenStorage m_tokenStorage = TokenStorage::Keychain;
    bool m_holding = false;
    std::vector<std::coroutine_handle<>> m_waiting;
    bool m_holdingOpen = false;
    std::vector<std::coroutine_handle<>> m_opening;
    int m_openCount = 0;
    int m_settingReads = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quirevo::test
