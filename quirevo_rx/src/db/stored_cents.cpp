#include "stored_cents.h"

#include <QLocale>
#include <QRegularExpression>

#include "db_store.h"

namespace quirevo {

using namespace Qt::StringLiterals;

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

namespace {

// Euros and cents from the digits before and after the decimal separator.
std::optional<qint64> toCents(const QString& euros, const QString& decimals) {
    // Nine digits of euros keep every result far inside 64 bits.
    if (euros.size() > 9 || (euros.isEmpty() && decimals.isEmpty())) {
        return std::nullopt;
    }
    const qint64 whole = euros.isEmpty() ? 0 : euros.toLongLong();
    const qint64 part = decimals.isEmpty() ? 0 : QString(decimals + u"0"_s).left(2).toLongLong();
    return whole * 100 + part;
}

} // namespace

std::optional<qint64> centsFromText(const QString& text, const QLocale& locale) {
    QString amount = text.trimmed();
    if (amount.endsWith(u'€')) {
        amount.chop(1);
    } else if (amount.startsWith(u'€')) {
        amount.remove(0, 1);
    }
    amount = amount.trimmed();

    static const QRegularExpression plain(uR"(^(\d*)(?:[.,](\d{1,2}))?$)"_s);
    if (const QRegularExpressionMatch m = plain.match(amount); m.hasMatch()) {
        return toCents(m.captured(1), m.captured(2));
    }
    // Grouping only as the language writes it, and only where its decimal separator (if any) follows.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    if (group.isEmpty() || group == decimal) {
        return std::nullopt;
    }
    const QRegularExpression grouped(u"^([1-9]\\d{0,2}(?:%1\\d{3})+)(?:%2(\\d{1,2}))?$"_s.arg(group, decimal));
    if (const QRegularExpressionMatch m = grouped.match(amount); m.hasMatch()) {
        return toCents(m.captured(1).remove(locale.groupSeparator()), m.captured(2));
    }
    return std::nullopt;
}

QString textFromCents(qint64 cents, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(cents) / 100.0, 'f', 2);
}

} // namespace quirevo
