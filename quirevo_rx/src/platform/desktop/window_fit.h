#pragma once

#include <QMargins>
#include <QSize>

namespace quirevo {

// How the main window starts on a screen.
struct WindowFit {
    QSize minimum;
    QSize size;
    bool maximised = false;

    bool operator==(const WindowFit&) const = default;
};

// The window manager's frame assumed before it has drawn one: a title bar and thin borders.
inline constexpr QMargins kAssumedWindowFrame{4, 36, 4, 4};

// The wanted minimum and size where they fit, with `frame` around them, into the screen's
// `available` area (without its panels). On a smaller screen the window starts maximised, and
// its minimum shrinks to what fits with room to spare: a minimum larger than the screen would put
// the window's lower part (or its right edge) out of reach. No screen (an empty `available`)
// changes nothing.
WindowFit fitWindow(QSize wantedMinimum, QSize wantedSize, QSize available, QMargins frame);

} // namespace quirevo
