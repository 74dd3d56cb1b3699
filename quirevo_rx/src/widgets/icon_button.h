#pragma once

#include <QString>

class QIcon;
class QMenu;
class QToolButton;
class QWidget;

namespace quirevo {

// A flat button that shows only an icon; `label` is its tooltip and its accessible name.
QToolButton* makeIconButton(QWidget* parent, const QString& objectName, const QIcon& icon, int iconSize,
                            const QString& label);

// The menu that `button` opens at once when pressed, without the arrow of a menu button. The menu
// carries the button's name, so that a screen reader says which menu opened.
QMenu* addIconButtonMenu(QToolButton* button, const QString& objectName);

} // namespace quirevo
