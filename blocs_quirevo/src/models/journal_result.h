#pragma once

#include <memory>

#include "transaction.h"

namespace quirevo {

// The credit with the journal it belongs to; the list is the unit's own, shared.
struct JournalResult {
    qint64 credit = 0;
    std::shared_ptr<const QList<Transaction>> transactions;

    // {credit: 1250, transactions: 3}
    QString toString() const;
};

} // namespace quirevo
