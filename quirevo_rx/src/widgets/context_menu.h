#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace quirevo {

// A context menu on the heap that deletes itself once closed; show it with popup(). A menu run
// with exec() spins an event loop of its own, in which its parent may be deleted (a logout, a
// mode change), and then the menu is destroyed twice. `title` names the menu for screen readers:
// what it belongs to, such as the row's title.
QMenu* newContextMenu(QWidget* parent, const QString& objectName, const QString& title);

} // namespace quirevo
