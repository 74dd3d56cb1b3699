#pragma once

#include "platform/system_tray.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quirevo {

class QtSystemTray final : public SystemTray {
public:
    QtSystemTray();
    ~QtSystemTray() override;

    bool setUp(const QString& iconPath, const QString& title, const QString& toolTip,
               std::vector<TrayMenuItem> menu) override;

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace quirevo
