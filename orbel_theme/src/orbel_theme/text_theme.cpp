/*
 * Fills one table of text styles at the first call; buildTheme() turns it into label rules, and
 * TextStyle::font() turns a single style into a font.
 */
#include "text_theme.h"

#include "orbel_theme/orbel_fonts.h"

namespace quirevo {

const TextStyles& textTheme() {
    static const TextStyles styles = [] {
        const QString family = kSourceSansPro.toString();
        TextStyles s;
        s.displayLarge = {family, 64, 900};
        s.displayMedium = {family, 56, 900};
        s.displaySmall = {family, 42, 900};
        s.headlineMedium = {family, 32, 800, QColor(0x09, 0x09, 0x09)};
        s.headlineSmall = {family, 26, 700};
        s.titleLarge = {family, 20, 600};
        s.titleMedium = {family};
        // The zeros leave size and weight unset and are there only to reach the colour field.
        s.titleSmall = {family, 0, 0, QColor(0x21, 0x21, 0x21)};
        s.bodyLarge = {family};
        s.bodyMedium = {family};
        return s;
    }();
    return styles;
}

} // namespace quirevo
