#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "models/transaction.h"

namespace quirevo {

// Which bookings the transactions screen shows: a period and a text in the description.
struct TransactionsFilter {
    enum class Period { all, thisMonth, lastMonth };

    Period period = Period::all;
    QString search; // matched against the description, ignoring case; empty matches all

    bool isEmpty() const { return period == Period::all && search.trimmed().isEmpty(); }
    // The bookings that pass, in their order. A booking whose time cannot be read passes only
    // when every period is asked for.
    QList<Transaction> apply(const QList<Transaction>& transactions, const QDate& today) const;
    // What the export's title adds: " (Dezember 2026)", " (Dezember 2026, Suche: "Druck")"; empty
    // when the filter lets everything through.
    QString titleSuffix(const QDate& today) const;
};

// The day of a booking from its time text, which the service writes in its own form.
std::optional<QDate> transactionDate(const QString& timestamp);

} // namespace quirevo
