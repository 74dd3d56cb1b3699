#include "stored_text.h"

#include <exception>

#include "db_store.h"

namespace quirevo {

QCoro::Task<StoredText> readStoredSetting(DBStore& store, QString key) {
    const QString setting = key; // GCC 12: see docs/logic_units.md (by-value parameters)
    StoredText read;
    try {
        co_await store.openDb();
        read.value = co_await store.getSetting(setting);
    } catch (const std::exception& e) {
        read.failure = QString::fromUtf8(e.what());
    }
    co_return read;
}

QCoro::Task<StoredText> readStoredToken(DBStore& store) {
    StoredText read;
    try {
        co_await store.openDb();
        read.value = co_await store.getCurrentToken();
    } catch (const std::exception& e) {
        read.failure = QString::fromUtf8(e.what());
    }
    co_return read;
}

QCoro::Task<bool> writeStoredSetting(DBStore& store, QString key, QString value) {
    // GCC 12: see docs/logic_units.md (by-value parameters).
    const QString setting = key;
    const QString text = value;
    try {
        co_await store.openDb();
        co_await store.insertSetting(setting, text);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

} // namespace quirevo
