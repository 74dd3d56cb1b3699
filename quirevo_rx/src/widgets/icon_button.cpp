#include "icon_button.h"

#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace quirevo {

using namespace Qt::StringLiterals;

QToolButton* makeIconButton(QWidget* parent, const QString& objectName, const QIcon& icon, int iconSize,
                            const QString& label) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

QMenu* addIconButtonMenu(QToolButton* button, const QString& objectName) {
    auto* menu = new QMenu(button->accessibleName(), button);
    menu->setObjectName(objectName);
    menu->setAccessibleName(button->accessibleName());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    return menu;
}

} // namespace quirevo
