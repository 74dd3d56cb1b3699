#include "transaction_list_model.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString transactionAmountText(qint64 cents) {
    return centsText(cents) + u" €"_s;
}

void TransactionListModel::setTransactions(QList<Transaction> transactions) {
    // Views drop their indexes and read the rows anew; the swap has to stay between the two reset
    // calls.
    beginResetModel();
    m_transactions = std::move(transactions);
    endResetModel();
}

int TransactionListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(m_transactions.size());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_transactions.size()) {
        return {};
    }
    const Transaction& transaction = m_transactions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return transaction.description;
    case Qt::AccessibleDescriptionRole:
        return QString(transactionAmountText(transaction.value) + u", "_s + transaction.timestamp);
    case Qt::ToolTipRole:
        // The row may show the description elided; the tooltip has all of it.
        return QString(transaction.description + u'\n' + transaction.timestamp);
    case ValueRole:
        return transaction.value;
    case TimestampRole:
        return transaction.timestamp;
    default:
        return {};
    }
}

} // namespace quirevo
