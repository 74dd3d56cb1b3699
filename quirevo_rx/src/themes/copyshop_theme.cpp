/*
 * Supplies one complete light theme as constant data: a table of text sizes and weights and a
 * colour for each part of the window, which buildTheme combines into the definition that
 * applyTheme puts on the application. No font family is given, so applyTheme keeps the system's
 * general font at its own size.
 */
#include "copyshop_theme.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// The toolkit's usual type scale, in whatever font the system gives.
TextStyles defaultTextStyles() {
    // Each style leaves its first value empty and sets a size and a weight, for example 96 with
    // the light weight 300 for the largest display text.
    TextStyles s;
    s.displayLarge = {{}, 96, 300};
    s.displayMedium = {{}, 60, 300};
    s.displaySmall = {{}, 48, 400};
    s.headlineMedium = {{}, 34, 400};
    s.headlineSmall = {{}, 24, 400};
    s.titleLarge = {{}, 20, 500};
    s.titleMedium = {{}, 16, 400};
    s.titleSmall = {{}, 14, 500};
    s.bodyLarge = {{}, 16, 400};
    s.bodyMedium = {{}, 14, 400};
    return s;
}

} // namespace

const ThemeDefinition& copyshopTheme() {
    // The look repeats the main colours as literals: the primary pink is also topBar and accent,
    // and the secondary teal is also filled and floating. To recolour the theme, change these
    // entries together. Designated initialisers must keep the order in which the members are
    // declared, or the code does not compile.
    static const ThemeDefinition theme = buildTheme({
        .name = u"Dadevavarad"_s,
        .brightness = Brightness::light,
        .primary = QColor(0xD8, 0x1B, 0x60),
        .secondary = QColor(0x00, 0x69, 0x5C),
        .textStyles = defaultTextStyles(),
        .look =
            {
                .background = QColor(0xFA, 0xFA, 0xFA),
                .onBackground = QColor(0x21, 0x21, 0x21),
                .muted = QColor(0x75, 0x75, 0x75),
                .outline = QColor(0xD0, 0xD0, 0xD0),
                .surface = QColor(0xFF, 0xFF, 0xFF),
                .onSurface = QColor(0x21, 0x21, 0x21),
                .cardBorder = QColor(0xE4, 0xE4, 0xE4),
                .field = QColor(0xFF, 0xFF, 0xFF),
                .topBar = QColor(0xD8, 0x1B, 0x60),
                .onTopBar = QColor(0xFF, 0xFF, 0xFF),
                .centreTitle = false,
                .bottomBar = QColor(0xFF, 0xFF, 0xFF),
                .onBottomBar = QColor(0x21, 0x21, 0x21),
                .drawer = QColor(0xFF, 0xFF, 0xFF),
                .dialog = QColor(0xFF, 0xFF, 0xFF),
                .snackBar = QColor(0x32, 0x32, 0x32),
                .onSnackBar = QColor(0xFF, 0xFF, 0xFF),
                .accent = QColor(0xD8, 0x1B, 0x60),
                .filled = QColor(0x00, 0x69, 0x5C),
                .onFilled = QColor(0xFF, 0xFF, 0xFF),
                .filledDisabled = QColor(0x5F, 0x5F, 0x5F),
                .onFilledDisabled = QColor(0xC4, 0xC4, 0xC4),
                .floating = QColor(0x00, 0x69, 0x5C),
                .onFloating = QColor(0xFF, 0xFF, 0xFF),
                .cardRadius = 4,
                .buttonRadius = 4,
            },
    });
    return theme;
}

} // namespace quirevo
