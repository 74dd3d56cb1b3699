#include "fake_db_store.h"

#include <stdexcept>

#include <qcoro/qcorotimer.h>

#include "parked.h"

namespace quirevo::test {

using namespace std::chrono_literals;

// m_loaded is declared before m_rows, so it is copied before the argument is moved from.
FakeDBStore::FakeDBStore(QMap<QString, QString> loadedSettings)
    : m_loaded(loadedSettings)
    , m_rows(std::move(loadedSettings)) {}

FakeDBStore::~FakeDBStore() {
    *m_alive = false;
    for (auto waiter : std::exchange(m_waiting, {})) {
        waiter.resume(); // each ends with DBStoreError, touching nothing of this store
    }
    for (auto waiter : std::exchange(m_opening, {})) {
        waiter.resume();
    }
}

// The real store answers from another thread, and a store destroyed meanwhile answers with
// DBStoreError: so does this one, so that a test ending early leaves nothing behind.
QCoro::Task<> FakeDBStore::later() {
    // This copy lives in the coroutine frame, so the flag can still be read after the store is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    co_await QCoro::sleepFor(0ms);
    if (!*alive) {
        throw DBStoreError("the store was closed");
    }
}

QCoro::Task<> FakeDBStore::settle() {
    if (m_holding) {
        const std::shared_ptr<bool> alive = m_alive;
        co_await Parked{m_waiting};
        if (!*alive) {
            throw DBStoreError("the store was closed");
        }
    } else {
        co_await later();
    }
}

void FakeDBStore::release() {
    // Cleared before the resumes, so a follow-up write started by a resumed caller is not parked
    // again.
    m_holding = false;
    for (auto waiter : std::exchange(m_waiting, {})) {
        waiter.resume();
    }
}

void FakeDBStore::openNow() {
    m_holdingOpen = false;
    for (auto waiter : std::exchange(m_opening, {})) {
        waiter.resume();
    }
}

QCoro::Task<> FakeDBStore::openDb() {
    if (m_holdingOpen) {
        const std::shared_ptr<bool> alive = m_alive;
        co_await Parked{m_opening};
        if (!*alive) {
            throw DBStoreError("the store was closed");
        }
    } else {
        co_await later();
    }
    ++m_openCount;
}

QCoro::Task<std::optional<QString>> FakeDBStore::getCurrentToken() {
    co_await later();
    co_return m_token;
}

QCoro::Task<TokenStorage> FakeDBStore::insertToken(QString token) {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_token = std::move(token);
    co_return m_tokenStorage;
}

QCoro::Task<> FakeDBStore::clearTokens() {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_token.reset();
}

QCoro::Task<std::optional<QString>> FakeDBStore::getSetting(QString key) {
    co_await later();
    ++m_settingReads;
    const auto found = m_rows.constFind(key);
    co_return found == m_rows.constEnd() ? std::nullopt : std::optional<QString>(found.value());
}

QCoro::Task<> FakeDBStore::insertSetting(QString key, QString value) {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_rows.insert(key, value);
    // The strings are moved only now because the insert above still needed them.
    m_writes.append({std::move(key), std::move(value)});
}

} // namespace quirevo::test
