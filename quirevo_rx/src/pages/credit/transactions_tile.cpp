#include "transactions_tile.h"

#include <QApplication>
#include <QPainter>

#include "transaction_list_model.h"

namespace quirevo {

namespace {

constexpr int kPadding = 16;

} // namespace

TransactionsTile::TransactionsTile(bool alternate, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_alternate(alternate) {}

QColor TransactionsTile::amountColour(qint64 cents, const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    if (cents >= 0) {
        return text;
    }
    // A lighter red on dark themes, where the deep one is hard to read.
    return text.lightness() > 128 ? QColor(0xef, 0x53, 0x50) : QColor(0xd3, 0x2f, 0x2f);
}

void TransactionsTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect rect = option.rect;
    if (m_alternate && isGreyRow(index.row())) {
        // A light grey in light themes, a slightly lifted surface in dark ones.
        QColor grey = option.palette.color(QPalette::Text);
        grey.setAlpha(20);
        painter->fillRect(rect, grey);
    }
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = option.palette.color(QPalette::Highlight);
        focus.setAlpha(40);
        painter->fillRect(rect, focus);
    }
    const qint64 value = index.data(TransactionListModel::ValueRole).toLongLong();
    const QRect amountBox(rect.right() - kPadding - kAmountWidth, rect.top(), kAmountWidth, rect.height());
    const QRect titleBox(rect.left() + kPadding, rect.top(), amountBox.left() - rect.left() - 2 * kPadding,
                         rect.height());

    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString title =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleBox.width());
    painter->drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, title);

    QFont larger = option.font;
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    painter->setFont(larger);
    painter->setPen(amountColour(value, option.palette));
    painter->drawText(amountBox, Qt::AlignVCenter | Qt::AlignRight, transactionAmountText(value));
    painter->restore();
}

QSize TransactionsTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: the list makes every row as wide as itself, and a long description
    // is elided there instead of widening the list and pushing the amounts out of sight.
    return {0, kRowHeight};
}

} // namespace quirevo
