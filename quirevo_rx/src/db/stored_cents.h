#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quirevo {

class DBStore;

// An amount in cents that a setting holds as text: none when the row is missing or empty, holds
// no positive number, or cannot be read.
QCoro::Task<std::optional<qint64>> readStoredCents(DBStore& store, QString key);

} // namespace quirevo
