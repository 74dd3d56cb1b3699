#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace quirevo {

// One booking of the journal: a charge (negative cents) or a top-up.
struct Transaction {
    qint64 value = 0;
    QString description;
    bool withoutReceipt = false;
    qint64 adminId = 0;
    QString timestamp; // the backend's own text, shown unchanged

    // Throws JsonShapeError when a key is missing or of another kind.
    static Transaction fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    QString toString() const;

    friend bool operator==(const Transaction&, const Transaction&) = default;
};

// Cents as euros with two decimals and a point: -50 → "-0.50".
QString centsText(qint64 cents);

// One row per booking (amount, description, timestamp), "\r\n" between rows; quotes only where needed.
QString journalToCsv(const QList<Transaction>& transactions);
// The columns of journalToCsv's rows that hold texts (description and timestamp), to be shown as
// written: a description "1.5" or "null" is no number and no empty cell. Only the amount is a number.
QList<int> journalTextColumns();

} // namespace quirevo
