/*
 * Narrows a list of bookings by a search text and a calendar month, and words the same choice as a
 * suffix for a title. Both use monthStart, so the month named is the month filtered. The day of a
 * booking is read from its timestamp text by transactionDate.
 */
#include "transactions_filter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include "app_translator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QDate monthStart(const TransactionsFilter::Period period, const QDate& today) {
    // Going back from the first of the month also crosses the year: 2026-01-15 gives 2025-12-01
    // for lastMonth.
    const QDate first(today.year(), today.month(), 1);
    return period == TransactionsFilter::Period::lastMonth ? first.addMonths(-1) : first;
}

} // namespace

std::optional<QDate> transactionDate(const QString& timestamp) {
    const QString text = timestamp.trimmed();
    // Tried in order, and each must match the whole text. "05.01.2026" fails the first four and is
    // read by the last as 5 January.
    for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s, u"dd.MM.yyyy HH:mm:ss"_s,
                                  u"dd.MM.yyyy HH:mm"_s, u"dd.MM.yyyy"_s}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid()) {
            return parsed.date();
        }
    }
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate, Qt::RFC2822Date}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid()) {
            return parsed.date();
        }
    }
    // A date at the front followed by something else ("2026-01-05 10:00:00.123456").
    const QDate front = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    if (front.isValid()) {
        return front;
    }
    return std::nullopt;
}

QList<Transaction> TransactionsFilter::apply(const QList<Transaction>& transactions, const QDate& today) const {
    const QString needle = search.trimmed();
    const QDate from = monthStart(period, today);
    // The end is exclusive: December 2025 runs from 2025-12-01 to before 2026-01-01.
    const QDate until = from.addMonths(1);
    QList<Transaction> shown;
    for (const Transaction& transaction : transactions) {
        if (!needle.isEmpty() && !transaction.description.contains(needle, Qt::CaseInsensitive)) {
            continue;
        }
        if (period != Period::all) {
            const std::optional<QDate> day = transactionDate(transaction.timestamp);
            // A booking with an unreadable time is left out of a month but still appears under
            // Period::all.
            if (!day || *day < from || *day >= until) {
                continue;
            }
        }
        shown.append(transaction);
    }
    return shown;
}

QString TransactionsFilter::titleSuffix(const QDate& today) const {
    QStringList parts;
    if (period != Period::all) {
        parts.append(textLocale().toString(monthStart(period, today), u"MMMM yyyy"_s));
    }
    if (!search.trimmed().isEmpty()) {
        parts.append(QCoreApplication::translate("TransactionsFilter", "Suche: \"%1\"").arg(search.trimmed()));
    }
    // No month and only blanks as search give an empty suffix, without brackets.
    return parts.isEmpty() ? QString() : u" ("_s + parts.join(u", "_s) + u')';
}

} // namespace quirevo
