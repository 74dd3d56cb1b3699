#include "dark_theme.h"

#include "orbel_theme/orbel_fonts.h"
#include "orbel_theme/text_theme.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const ThemeDefinition& darkTheme() {
    static const ThemeDefinition theme = buildTheme({
        .name = u"Orbel Dunkel"_s,
        .brightness = Brightness::dark,
        .primary = QColor(0xFA, 0x72, 0x68),
        .secondary = QColor(0x18, 0x4A, 0x45),
        .fontFamily = kSourceSansPro.toString(),
        .textStyles = textTheme(),
        .look =
            {
                .background = QColor(0x22, 0x22, 0x22),
                .onBackground = QColor(0xEC, 0xEC, 0xEC),
                .muted = QColor(0x9A, 0x9A, 0x9A),
                // Edges of controls stand out from the screen, the cards and the fields at 3 : 1; lines
                // that only part rows stay quiet.
                .outline = QColor(0x7A, 0x7A, 0x7A),
                .divider = QColor(0x40, 0x40, 0x40),
                .control = QColor(0x9A, 0x9A, 0x9A),
                .surface = QColor(0x09, 0x09, 0x09),
                .onSurface = QColor(0xEC, 0xEC, 0xEC),
                .field = QColor(0x1A, 0x1A, 0x1A),
                .topBar = QColor(0x09, 0x09, 0x09),
                .onTopBar = QColor(0xF2, 0xF2, 0xF2),
                .centreTitle = true,
                .bottomBar = QColor(0x09, 0x09, 0x09),
                .onBottomBar = QColor(0xEC, 0xEC, 0xEC),
                .drawer = QColor(0x22, 0x22, 0x22),
                .dialog = QColor(0x22, 0x22, 0x22),
                .snackBar = QColor(0x22, 0x22, 0x22),
                .onSnackBar = QColor(0xEC, 0xEC, 0xEC),
                // The message has the screen's own colour: the edge sets it apart.
                .snackBarBorder = QColor(0x48, 0x48, 0x48),
                .accent = QColor(0xFA, 0x72, 0x68),
                // White reads at less than 3 : 1 on the coral.
                .onPrimary = QColor(0x1A, 0x0B, 0x09),
                .error = QColor(0xFF, 0x8A, 0x80),
                .filled = QColor(0xFA, 0x72, 0x68),
                .onFilled = QColor(0x1A, 0x0B, 0x09),
                .filledDisabled = QColor(0x36, 0x36, 0x36),
                .onFilledDisabled = QColor(0xA6, 0xA6, 0xA6),
                .floating = QColor(0xFA, 0x72, 0x68),
                .onFloating = QColor(0x1A, 0x0B, 0x09),
                .cardRadius = 16,
                .buttonRadius = 16,
            },
    });
    return theme;
}

} // namespace quirevo
