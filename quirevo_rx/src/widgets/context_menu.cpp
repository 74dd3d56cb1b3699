/*
 * Creates a named menu that is deleted on closing, so its pointer is not to be used afterwards.
 */
#include "context_menu.h"

#include <QMenu>

namespace quirevo {

QMenu* newContextMenu(QWidget* parent, const QString& objectName) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

} // namespace quirevo
