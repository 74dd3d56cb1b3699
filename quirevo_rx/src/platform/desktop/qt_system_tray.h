#pragma once

#include <memory>

#include "common/logger.h"
#include "platform/system_tray.h"

class QMenu;
class QObject;
class QSystemTrayIcon;

namespace quirevo {

// Sets the icon up once the event loop runs: asking whether the desktop has a tray talks to the
// session bus (starting one where none runs) and to the X server, which took longer than the rest
// of the way to the first screen. Whether there is a tray is then logged, not returned.
class QtSystemTray final : public SystemTray {
public:
    QtSystemTray();
    ~QtSystemTray() override;

    bool setUp(const QString& iconPath, const QString& title, const QString& toolTip,
               std::vector<TrayMenuItem> menu) override;

private:
    void create(const QString& iconPath, const QString& title, const QString& toolTip, std::vector<TrayMenuItem> menu);

    Logger m_log{QStringLiteral("SystemTray")};
    // Ends a set-up still waiting for the event loop when the service goes first.
    std::unique_ptr<QObject> m_pending;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace quirevo
