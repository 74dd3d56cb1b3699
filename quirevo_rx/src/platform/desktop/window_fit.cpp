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
    // The frame may be larger than assumed (Qt's own decorations on Wayland are): a minimum right
    // at the edge of the room could still not fit the maximised window, which some compositors
    // refuse outright. A tenth of the room is left to spare.
    const QSize spare(room.width() * 9 / 10, room.height() * 9 / 10);
    return {wantedMinimum.boundedTo(spare), room, true};
}

} // namespace quirevo
