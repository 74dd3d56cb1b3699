#pragma once

#include <QString>

#include "material_icons.h"

class QPushButton;
class QWidget;

namespace quirevo {

// Gives `button` the look of a round floating action button whose symbol has the theme's colour for
// it; `label` is its tooltip and accessible name.
void setUpFloatingButton(QPushButton& button, const QString& objectName, icons::Material glyph, const QString& label);

QPushButton* makeFloatingButton(QWidget* parent, const QString& objectName, icons::Material glyph,
                                const QString& label);

} // namespace quirevo
