#include "transaction.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include "common/text_form.h"
#include "json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString csvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r')) {
        return field;
    }
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a "b" becomes "a ""b""".
    QString quoted = field;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

Transaction Transaction::fromMap(const nlohmann::json& map) {
    Transaction t;
    t.value = json::integer(map, "value");
    t.description = json::text(map, "description");
    t.withoutReceipt = json::boolean(map, "without_receipt");
    t.adminId = json::integer(map, "admin_id");
    t.timestamp = json::text(map, "timestamp");
    return t;
}

nlohmann::ordered_json Transaction::toMap() const {
    return {{"value", value},
            {"description", description.toStdString()},
            {"without_receipt", withoutReceipt},
            {"admin_id", adminId},
            {"timestamp", timestamp.toStdString()}};
}

QString Transaction::toString() const {
    return TextMap()
        .number(u"value", value)
        .text(u"description", description)
        .flag(u"without_receipt", withoutReceipt)
        .number(u"admin_id", adminId)
        .text(u"timestamp", timestamp)
        .toString();
}

QString centsText(qint64 cents) {
    // Integer arithmetic: no rounding surprises for large amounts. Unsigned, because the most
    // negative amount has no positive counterpart in qint64.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    // The sign is written apart because the quotient loses it below one euro: -5 has magnitude 5,
    // so "-", 5 / 100 = 0 and 5 % 100 padded to 05 give "-0.05".
    return (cents < 0 ? u"-"_s : QString()) + QString::number(magnitude / 100) + u'.' +
           QString::number(magnitude % 100).rightJustified(2, u'0');
}

QString journalToCsv(const QList<Transaction>& transactions) {
    QStringList rows;
    rows.reserve(transactions.size());
    for (const Transaction& t : transactions) {
        rows.append(csvField(centsText(t.value)) + u',' + csvField(t.description) + u',' + csvField(t.timestamp));
    }
    // join() puts no break after the last row, and an empty journal gives an empty text.
    return rows.join(u"\r\n"_s);
}

QList<int> journalTextColumns() {
    return {1, 2};
}

} // namespace quirevo
