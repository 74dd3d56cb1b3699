#pragma once

#include "orbel_theme/theme_definition.h"

namespace quirevo {

// Gives the running application the theme's palette, style sheet and font (the copyshop theme
// keeps the toolkit's default font). Widgets already shown restyle at once.
//
// Roles that screens mark so that the theme reaches them:
//   QWidget#topBar          title bar; its title QLabel#topBarTitle (centred where the theme says)
//   QWidget#bottomBar       bar at the bottom of a screen
//   QWidget#drawer          navigation drawer
//   QFrame[card="true"]     card
//   QPushButton[filled="true"]    main action of a form or dialog
//   QPushButton[floating="true"]  floating action button
//   QLabel#snackBar         transient message
//   QLabel[textStyle="headlineSmall"]  a role of ThemeDefinition::textStyles, by its member name
// Dialogs, menus, text fields, tabs and scroll bars need no mark. A QWidget subclass in one of
// the QWidget roles sets Qt::WA_StyledBackground, or it draws no background. Properties are read
// when a widget is polished: set them before it is shown, or polish it again after a change.
void applyTheme(const ThemeDefinition& theme);

} // namespace quirevo
