#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

#include "models/client_type.h"

namespace quirevo {

// The leading symbol of a logged-in device: a glyph of the "UserAgentIcons" font for browsers and
// the command line, the app's icon labelled "App" or "PC" for our own clients, the unknown-device
// symbol otherwise.
struct ClientTypeIcon {
    std::optional<char32_t> glyph; // of the UserAgentIcons font
    QString appLabel;              // "App" or "PC": the app's icon with this label
    bool unknownDevice = false;
    QString text; // a member without a symbol: its name
};

ClientTypeIcon clientTypeIcon(ClientType type);

// The symbol drawn `size` pixels square in `colour`.
QPixmap clientTypePixmap(ClientType type, int size, const QColor& colour);

} // namespace quirevo
