#include "stored_cents.h"

#include "db_store.h"

namespace quirevo {

QCoro::Task<std::optional<qint64>> readStoredCents(DBStore& store, QString key) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const QString setting = key;
    std::optional<QString> stored;
    try {
        co_await store.openDb();
        stored = co_await store.getSetting(setting);
    } catch (const DBStoreError&) {
        co_return std::nullopt;
    }
    bool ok = false;
    const qint64 cents = stored.value_or(QString()).toLongLong(&ok);
    co_return ok&& cents > 0 ? std::optional(cents) : std::nullopt;
}

} // namespace quirevo
