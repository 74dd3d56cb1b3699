/*
 * Supplies the second light theme in the same way as the copyshop theme, but with its own font
 * family and the shared text styles from textTheme. It also centres the title in the top bar and
 * rounds cards and buttons by 8 instead of 4.
 */
#include "neutral_theme.h"

#include "orbel_theme/orbel_fonts.h"
#include "orbel_theme/text_theme.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const ThemeDefinition& neutralTheme() {
    // The primary colour returns as topBar, accent and filled, the secondary as snackBar and
    // floating, so a new main colour has to be entered in each of them. Because a font family is
    // set, applyTheme enlarges the system's point size by 1.15: a 10 point system font becomes
    // 11.5.
    static const ThemeDefinition theme = buildTheme({
        .name = u"Orbel Alternativ"_s,
        .brightness = Brightness::light,
        .primary = QColor(0x18, 0x4A, 0x45),
        .secondary = QColor(0xA7, 0x5D, 0x87),
        .fontFamily = kSourceSansPro.toString(),
        .textStyles = textTheme(),
        .look =
            {
                .background = QColor(0xF3, 0xF5, 0xF4),
                .onBackground = QColor(0x1B, 0x1F, 0x1E),
                .muted = QColor(0x63, 0x6B, 0x69),
                .outline = QColor(0xCF, 0xD7, 0xD5),
                .surface = QColor(0xFF, 0xFF, 0xFF),
                .onSurface = QColor(0x1B, 0x1F, 0x1E),
                .cardBorder = QColor(0xE1, 0xE7, 0xE5),
                .field = QColor(0xFF, 0xFF, 0xFF),
                .topBar = QColor(0x18, 0x4A, 0x45),
                .onTopBar = QColor(0xFF, 0xFF, 0xFF),
                .centreTitle = true,
                .bottomBar = QColor(0xFF, 0xFF, 0xFF),
                .onBottomBar = QColor(0x1B, 0x1F, 0x1E),
                .drawer = QColor(0xFF, 0xFF, 0xFF),
                .dialog = QColor(0xFF, 0xFF, 0xFF),
                .snackBar = QColor(0xA7, 0x5D, 0x87),
                .onSnackBar = QColor(0xFF, 0xFF, 0xFF),
                .accent = QColor(0x18, 0x4A, 0x45),
                .filled = QColor(0x18, 0x4A, 0x45),
                .onFilled = QColor(0xFF, 0xFF, 0xFF),
                .filledDisabled = QColor(0xDC, 0xE2, 0xE0),
                .onFilledDisabled = QColor(0x8C, 0x95, 0x93),
                .floating = QColor(0xA7, 0x5D, 0x87),
                .onFloating = QColor(0xFF, 0xFF, 0xFF),
                .cardRadius = 8,
                .buttonRadius = 8,
            },
    });
    return theme;
}

} // namespace quirevo
