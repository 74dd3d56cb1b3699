/*
 * Describes a light theme by its name, brightness, colours and corner radii, and has buildTheme()
 * derive the palette and style sheet from them. The text styles come from textTheme(). The
 * finished object lives until the program ends, so callers may keep the reference.
 */
#include "orbel_theme.h"

#include "orbel_theme/orbel_fonts.h"
#include "orbel_theme/text_theme.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const ThemeDefinition& orbelTheme() {
    // The initialisers must follow the order in which the fields are declared. The snack bar's
    // border is left out, so its colour stays invalid and no border is drawn. The look repeats the
    // coral as literals: a new primary alone would change the selection colours, but not the top
    // bar or the filled and floating buttons.
    static const ThemeDefinition theme = buildTheme({
        .name = u"Orbel"_s,
        .brightness = Brightness::light,
        .primary = QColor(0xFA, 0x72, 0x68),
        .secondary = QColor(0x18, 0x4A, 0x45),
        .fontFamily = kSourceSansPro.toString(),
        .textStyles = textTheme(),
        .look =
            {
                .background = QColor(0xF6, 0xF3, 0xF2),
                .onBackground = QColor(0x1F, 0x1F, 0x1F),
                .muted = QColor(0x6E, 0x6A, 0x69),
                .outline = QColor(0xDA, 0xD2, 0xD0),
                .surface = QColor(0xFF, 0xFF, 0xFF),
                .onSurface = QColor(0x1F, 0x1F, 0x1F),
                .cardBorder = QColor(0xEC, 0xE6, 0xE4),
                .field = QColor(0xFF, 0xFF, 0xFF),
                .topBar = QColor(0xFA, 0x72, 0x68),
                .onTopBar = QColor(0xFF, 0xFF, 0xFF),
                .centreTitle = true,
                .bottomBar = QColor(0xFF, 0xFF, 0xFF),
                .onBottomBar = QColor(0x1F, 0x1F, 0x1F),
                .drawer = QColor(0xFF, 0xFF, 0xFF),
                .dialog = QColor(0xFF, 0xFF, 0xFF),
                .snackBar = QColor(0x32, 0x32, 0x32),
                .onSnackBar = QColor(0xF5, 0xF5, 0xF5),
                .accent = QColor(0x18, 0x4A, 0x45),
                .filled = QColor(0xFA, 0x72, 0x68),
                .onFilled = QColor(0xFF, 0xFF, 0xFF),
                .filledDisabled = QColor(0xE6, 0xE0, 0xDE),
                .onFilledDisabled = QColor(0x9A, 0x93, 0x92),
                .floating = QColor(0xFA, 0x72, 0x68),
                .onFloating = QColor(0xFF, 0xFF, 0xFF),
                .cardRadius = 16,
                .buttonRadius = 16,
            },
    });
    return theme;
}

} // namespace quirevo
