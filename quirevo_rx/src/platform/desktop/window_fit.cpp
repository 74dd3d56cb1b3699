#include "window_fit.h"

namespace quirevo {

WindowFit fitWindow(QSize wantedMinimum, QSize wantedSize, QSize available, QMargins frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    if (available.isEmpty() || room.isEmpty()) {
        return {wantedMinimum, wantedSize, false};
    }
    if (wantedMinimum.width() <= room.width() && wantedMinimum.height() <= room.height()) {
        return {wantedMinimum, wantedSize.boundedTo(room).expandedTo(wantedMinimum), false};
    }
    return {wantedMinimum.boundedTo(room), room, true};
}

} // namespace quirevo
