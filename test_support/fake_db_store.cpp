#include "fake_db_store.h"

#include "parked.h"

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace quirevo::test {

using namespace std::chrono_literals;

FakeDBStore::FakeDBStore(QMap<QString, QString> loadedSettings)
    : m_loaded(loadedSettings)
    , m_rows(std::move(loadedSettings)) {}

QCoro::Task<> FakeDBStore::settle() {
    if (m_holding) {
        co_await Parked{m_waiting};
    } else {
        co_await QCoro::sleepFor(0ms); // the real store answers from another thread
    }
}

void FakeDBStore::release() {
    m_holding = false;
    for (auto waiter : std::exchange(m_waiting, {})) {
        waiter.resume();
    }
}

QCoro::Task<> FakeDBStore::openDb() {
    co_await QCoro::sleepFor(0ms);
    ++m_openCount;
}

QCoro::Task<std::optional<QString>> FakeDBStore::getCurrentToken() {
    co_await QCoro::sleepFor(0ms);
    co_return m_token;
}

QCoro::Task<> FakeDBStore::insertToken(QString token) {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_token = std::move(token);
}

QCoro::Task<> FakeDBStore::clearTokens() {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_token.reset();
}

QCoro::Task<std::optional<QString>> FakeDBStore::getSetting(QString key) {
    co_await QCoro::sleepFor(0ms);
    const auto found = m_rows.constFind(key);
    co_return found == m_rows.constEnd() ? std::nullopt : std::optional<QString>(found.value());
}

QCoro::Task<> FakeDBStore::insertSetting(QString key, QString value) {
    co_await settle();
    if (m_failure) {
        throw std::runtime_error(m_failure->toStdString());
    }
    m_rows.insert(key, value);
    m_writes.append({std::move(key), std::move(value)});
}

} // namespace quirevo::test
