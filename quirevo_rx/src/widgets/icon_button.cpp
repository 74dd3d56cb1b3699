/*
 * Builds a flat tool button with a square icon size; since it shows no text, the label reaches
 * users through the tooltip and screen readers.
 */
#include "icon_button.h"

#include <QIcon>
#include <QToolButton>

namespace quirevo {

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

} // namespace quirevo
