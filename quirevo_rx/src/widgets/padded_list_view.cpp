#include "padded_list_view.h"

#include <QScrollBar>
#include <algorithm>

namespace quirevo {

PaddedListView::PaddedListView(QWidget* parent)
    : QListView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PaddedListView::setBottomPadding(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels != m_bottomPadding) {
        m_bottomPadding = pixels;
        updateGeometries();
    }
}

void PaddedListView::updateGeometries() {
    QListView::updateGeometries();
    const bool padded = m_bottomPadding > 0 && model() != nullptr && model()->rowCount(rootIndex()) > 0;
    // The range the list set for its rows, lengthened by the room below them.
    const int end = padded ? std::max(0, contentsSize().height() + m_bottomPadding - viewport()->height()) : 0;
    // Rows that fit only without the room below still scroll, so the bar stays: left to the list,
    // which knows nothing of the room, it would hide the bar, give the rows its width, show it
    // for the room again, and so on without end.
    const Qt::ScrollBarPolicy policy = end > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy) {
        setVerticalScrollBarPolicy(policy);
    }
    if (padded) {
        verticalScrollBar()->setRange(0, end);
    }
}

} // namespace quirevo
