#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quirevo {

class DBStore;

// What a read from the store found, or why it found nothing.
struct StoredText {
    std::optional<QString> value;
    std::optional<QString> failure; // the store's error; `value` is empty then
};

// These open the store first and never throw: a task handed to QCoro::connect ends without a word
// when it throws, so the failure comes back as a value instead (docs/logic_units.md, results for a
// QObject). A store that goes away meanwhile ends them with a failure.
QCoro::Task<StoredText> readStoredSetting(DBStore& store, QString key);
QCoro::Task<StoredText> readStoredToken(DBStore& store);
// True once the row of `key` holds `value`.
QCoro::Task<bool> writeStoredSetting(DBStore& store, QString key, QString value);

} // namespace quirevo
