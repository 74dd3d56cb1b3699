/*
 * Builds the tray icon and its menu from the event loop, not during setUp(). setUp() only queues
 * the work and returns true; create() then checks for a tray, fills the menu and shows the icon.
 * Without a tray, neither menu nor icon is made.
 */
#include "qt_system_tray.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quirevo {

using namespace Qt::StringLiterals;

QtSystemTray::QtSystemTray() = default;
QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::setUp(const QString& iconPath, const QString& title, const QString& toolTip,
                         std::vector<TrayMenuItem> menu) {
    // The timer's callback runs only while this object lives, so a second setUp() before it fires
    // replaces the first one.
    m_pending = std::make_unique<QObject>();
    QTimer::singleShot(0, m_pending.get(), [this, iconPath, title, toolTip, menu = std::move(menu)]() mutable {
        create(iconPath, title, toolTip, std::move(menu));
    });
    return true;
}

void QtSystemTray::create(const QString& iconPath, const QString& title, const QString& toolTip,
                          std::vector<TrayMenuItem> menu) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_log.info(u"no system tray on this desktop"_s);
        return;
    }
    m_menu = std::make_unique<QMenu>();
    m_menu->setTitle(title);
    for (TrayMenuItem& item : menu) {
        QAction* action = m_menu->addAction(item.label);
        QObject::connect(action, &QAction::triggered, m_menu.get(), std::move(item.onTriggered));
    }
    // The installed icon theme's sizes of the application icon where the package put them, drawn
    // sharp at the tray's size; the built-in picture otherwise.
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme(u"de.dadevavarad.OrbelQuirevo"_s, QIcon(iconPath)));
    m_icon->setToolTip(toolTip);
    // The icon does not take ownership of the menu; m_icon is declared after m_menu and is
    // therefore destroyed before it.
    m_icon->setContextMenu(m_menu.get());
    m_icon->show();
}

} // namespace quirevo
