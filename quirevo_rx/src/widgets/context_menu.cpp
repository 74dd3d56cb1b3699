#include "context_menu.h"

#include <QMenu>

namespace quirevo {

QMenu* newContextMenu(QWidget* parent, const QString& objectName, const QString& title) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(objectName);
    menu->setAccessibleName(title);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

} // namespace quirevo
