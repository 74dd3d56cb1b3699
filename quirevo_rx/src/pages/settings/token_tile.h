#pragma once

#include <QStyledItemDelegate>

namespace quirevo {

// A logged-in device: its client symbol, place and address, creation time, and at its end a
// cancel button that logs the device out.
class TokenTile final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TokenTile)

public:
    static constexpr int kRowHeight = 64;
    static constexpr int kSymbolSize = 40;
    static constexpr int kButtonSize = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the cancel button of a row in `rowRect` sits.
    static QRect buttonRect(const QRect& rowRect);

signals:
    void deleteRequested(qint64 id);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace quirevo
