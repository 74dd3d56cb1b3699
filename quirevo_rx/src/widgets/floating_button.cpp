/*
 * Configures push buttons as fixed 56-pixel icon buttons; the factory allocates one under its
 * parent and runs the same setup that callers can apply to a button of their own.
 */
#include "floating_button.h"

#include <QPushButton>

namespace quirevo {

namespace {
constexpr int kFloatingSize = 56;
}

void setUpFloatingButton(QPushButton& button, const QString& objectName, icons::Material glyph, const QString& label) {
    button.setObjectName(objectName);
    button.setIcon(icons::material(glyph, Qt::white));
    button.setIconSize(QSize(24, 24));
    button.setToolTip(label);
    button.setAccessibleName(label);
    // A dynamic property that a style sheet selector can match; the calls here set the size but
    // not the round shape.
    button.setProperty("floating", true);
    button.setFixedSize(kFloatingSize, kFloatingSize);
    button.setCursor(Qt::PointingHandCursor);
}

QPushButton* makeFloatingButton(QWidget* parent, const QString& objectName, icons::Material glyph,
                                const QString& label) {
    auto* button = new QPushButton(parent);
    setUpFloatingButton(*button, objectName, glyph, label);
    return button;
}

} // namespace quirevo
