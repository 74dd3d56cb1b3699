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
    if (m_bottomPadding == 0 || model() == nullptr || model()->rowCount(rootIndex()) == 0) {
        return;
    }
    // The range the list set for its rows, lengthened by the room below them.
    QScrollBar* bar = verticalScrollBar();
    const int end = std::max(0, contentsSize().height() + m_bottomPadding - viewport()->height());
    bar->setRange(0, end);
}

} // namespace quirevo
