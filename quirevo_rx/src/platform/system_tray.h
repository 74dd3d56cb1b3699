#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "plugin_registry.h"

namespace quirevo {

struct TrayMenuItem {
    QString label;
    std::function<void()> onTriggered;
};

// The program's icon in the system tray with its context menu.
class SystemTray : public Plugin {
public:
    // Does not wait for the system. False when the service knows at once that there is no tray; one
    // that finds out later logs it.
    virtual bool setUp(const QString& iconPath, const QString& title, const QString& toolTip,
                       std::vector<TrayMenuItem> menu) = 0;
};

} // namespace quirevo
