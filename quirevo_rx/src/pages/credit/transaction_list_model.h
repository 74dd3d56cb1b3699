#pragma once

#include <QAbstractListModel>

#include "models/transaction.h"

namespace quirevo {

// Bookings of the journal as rows: the description as the display text, the amount in cents
// under ValueRole; a screen reader hears the amount and the time as the row's description.
class TransactionListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionListModel)

public:
    enum Role { ValueRole = Qt::UserRole + 1, TimestampRole };

    using QAbstractListModel::QAbstractListModel;

    void setTransactions(QList<Transaction> transactions);
    const QList<Transaction>& transactions() const { return m_transactions; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Transaction> m_transactions;
};

// "12.50 €", "-0.50 €": the amount as a booking row shows it.
QString transactionAmountText(qint64 cents);

} // namespace quirevo
