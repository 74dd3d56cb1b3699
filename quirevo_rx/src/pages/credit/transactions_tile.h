#pragma once

#include <QStyledItemDelegate>

namespace quirevo {

// A booking row: the description as its title and, in a box 100 wide at its end, the amount in
// a larger type, red for a charge. Optionally every other row (the first, third, …) on grey.
class TransactionsTile final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionsTile)

public:
    static constexpr int kAmountWidth = 100;
    static constexpr int kRowHeight = 48;

    explicit TransactionsTile(bool alternate, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colour of an amount: red for a charge, the text colour otherwise.
    static QColor amountColour(qint64 cents, const QPalette& palette);
    // The grey of the first, third, … row; none for the others.
    static bool isGreyRow(int row) { return row % 2 == 0; }

private:
    bool m_alternate;
};

} // namespace quirevo
