#include "qt_system_tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace quirevo {

QtSystemTray::QtSystemTray() = default;
QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::setUp(const QString& iconPath, const QString& title, const QString& toolTip,
                         std::vector<TrayMenuItem> menu) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_menu = std::make_unique<QMenu>();
    m_menu->setTitle(title);
    for (TrayMenuItem& item : menu) {
        QAction* action = m_menu->addAction(item.label);
        QObject::connect(action, &QAction::triggered, m_menu.get(), std::move(item.onTriggered));
    }
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(iconPath));
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(m_menu.get());
    m_icon->show();
    return true;
}

} // namespace quirevo
