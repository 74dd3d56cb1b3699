#pragma once

#include <QString>

class QIcon;
class QToolButton;
class QWidget;

namespace quirevo {

// A flat button that shows only an icon; `label` is its tooltip and its accessible name.
QToolButton* makeIconButton(QWidget* parent, const QString& objectName, const QIcon& icon, int iconSize,
                            const QString& label);

} // namespace quirevo
