#include "accessible_menus.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QWindow>

namespace quirevo {

namespace {

// The open menus in the order they opened: a submenu after the menu it belongs to.
QList<QAccessibleInterface*> openMenus() {
    QList<QAccessibleInterface*> menus;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Popup || !window->isVisible()) {
            continue;
        }
        QAccessibleInterface* root = window->accessibleRoot();
        if (root && qobject_cast<QMenu*>(root->object())) {
            menus.append(root);
        }
    }
    return menus;
}

// The application with its windows first, then its open menus.
class AccessibleApplication final : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(openMenus().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        return openMenus().value(index - windows);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0) {
            return window;
        }
        const auto menu = openMenus().indexOf(child);
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(menu);
    }
};

QAccessibleInterface* applicationWithMenus(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance() && qobject_cast<QApplication*>(object)) {
        return new AccessibleApplication;
    }
    return nullptr;
}

} // namespace

void installAccessibleMenus() {
    static const bool installed = [] {
        QAccessible::installFactory(applicationWithMenus);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quirevo
