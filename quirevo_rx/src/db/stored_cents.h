#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QLocale;

namespace quirevo {

class DBStore;

// An amount in cents that a setting holds as text: none when the row is missing or empty, holds
// no positive number, or cannot be read.
QCoro::Task<std::optional<qint64>> readStoredCents(DBStore& store, QString key);

// An amount in euros as a user of `locale`'s language types it: digits with at most two decimals
// after a comma or a point (either, whatever the language), the language's grouping in front of
// its own decimal separator ("1.234,50" in German), blanks and a "€" around it. None for
// anything else, three decimals included: "1,234" is no amount rather than a guess.
std::optional<qint64> centsFromText(const QString& text, const QLocale& locale);

// The amount with two decimals as the language writes it, without grouping: "1234,50".
QString textFromCents(qint64 cents, const QLocale& locale);

} // namespace quirevo
