#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace quirevo {

enum class Brightness { light, dark };

// One role of the text theme; unset fields take the application font's values.
struct TextStyle {
    QString family;
    int pixelSize = 0;
    int weight = 0; // 100…900
    QColor color;

    QFont font(QFont base) const;
};

struct TextStyles {
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
};

// The colours and shapes of the roles that screens mark by object name or property (listed beside
// the app's applyTheme()).
struct ThemeLook {
    QColor background;
    QColor onBackground;
    QColor muted;   // secondary text, placeholders, disabled text
    QColor outline; // edges of fields and buttons
    QColor divider; // lines between rows and sections; invalid: the outline
    QColor control; // edges of check boxes; invalid: the style draws them from the palette
    QColor surface; // cards
    QColor onSurface;
    QColor cardBorder; // invalid: none
    QColor field;
    QColor topBar;
    QColor onTopBar;
    bool centreTitle = true;
    QColor bottomBar;
    QColor onBottomBar;
    QColor drawer;
    QColor dialog; // dialogs and menus
    QColor snackBar;
    QColor onSnackBar;
    QColor snackBarBorder;                   // invalid: none
    QColor accent;                           // text buttons, links, focus
    QColor onPrimary;                        // selected text; invalid: white, or black where white does not read
    QColor error = QColor(0xB0, 0x00, 0x20); // QLabel[error="true"]: what is wrong with an entry
    QColor filled;
    QColor onFilled;
    QColor filledDisabled;
    QColor onFilledDisabled;
    QColor floating;
    QColor onFloating;
    int cardRadius = 12;
    int buttonRadius = 12;
};

// A complete colour theme of the app. Built once per theme and shared; never changed afterwards.
struct ThemeDefinition {
    QString name; // as the appearance screen shows it
    Brightness brightness = Brightness::light;
    QColor primary;
    QColor secondary;
    QString fontFamily; // empty: the toolkit's default font
    TextStyles textStyles;
    ThemeLook look;
    QPalette palette;
    QString styleSheet;

    bool isDark() const { return brightness == Brightness::dark; }
    // "ThemeDefinition(Orbel, light)"
    QString toString() const;
};

// Derives the palette and the style sheet from the other fields.
ThemeDefinition buildTheme(ThemeDefinition theme);

} // namespace quirevo
