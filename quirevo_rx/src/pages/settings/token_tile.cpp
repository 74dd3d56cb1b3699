#include "token_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "client_type_icon.h"
#include "token_list_model.h"
#include "widgets/material_icons.h"

namespace quirevo {

namespace {

constexpr int kPadding = 16;
constexpr auto kCancel = static_cast<icons::Material>(0xe5c9); // "cancel" of the Material font

} // namespace

QRect TokenTile::buttonRect(const QRect& rowRect) {
    // For a row at (0, 0) of 400x64, right() is 399 and the centre's y is 31, so the button starts
    // at (343, 11) and measures 40x40.
    return {rowRect.right() - kPadding - kButtonSize, rowRect.center().y() - kButtonSize / 2, kButtonSize, kButtonSize};
}

void TokenTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect rect = option.rect;
    if (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver)) {
        QColor shade = option.palette.color(QPalette::Text);
        shade.setAlpha(option.state & QStyle::State_HasFocus ? 24 : 12);
        painter->fillRect(rect, shade);
    }
    const QColor text = option.palette.color(QPalette::Text);
    const auto type = static_cast<ClientType>(index.data(TokenListModel::ClientTypeRole).toInt());
    const QRect symbol(rect.left() + kPadding, rect.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize);
    painter->drawPixmap(symbol, clientTypePixmap(type, kSymbolSize, text));

    const QRect button = buttonRect(rect);
    const QRect texts(symbol.right() + kPadding, rect.top() + 8, button.left() - symbol.right() - 2 * kPadding,
                      rect.height() - 16);
    painter->setPen(text);
    const QRect titleLine = texts.adjusted(0, 0, 0, -texts.height() / 2);
    int titleWidth = texts.width();
    // This device's mark at the title line's end, the title shortened to make room for it.
    if (index.data(TokenListModel::ThisDeviceRole).toBool()) {
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QString mark = TokenListModel::thisDeviceText();
        const int markWidth = QFontMetrics(bold).horizontalAdvance(mark);
        painter->drawText(titleLine, Qt::AlignRight | Qt::AlignBottom, mark);
        titleWidth = std::max(0, titleWidth - markWidth - kPadding);
    }
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignBottom,
                      metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleWidth));
    QColor muted = option.palette.color(QPalette::PlaceholderText);
    painter->setPen(muted);
    painter->drawText(texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(TokenListModel::SubtitleRole).toString());
    icons::paintMaterial(*painter, QRectF(button).adjusted(8, 8, -8, -8), kCancel, text);
    painter->restore();
}

QSize TokenTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The fixed height is what allows the list to assume uniform row sizes.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

bool TokenTile::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts on the release of the left button inside the drawn button; other events return
        // false and stay with the view.
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit deleteRequested(index.data(TokenListModel::IdRole).toLongLong());
            return true;
        }
    }
    return false;
}

} // namespace quirevo
