/*
 * Defines the theme choices as empty tag types joined in one variant, so the alternative held is
 * the whole message.
 */
#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct ActivateNeutralTheme {
    QString toString() const;
};
struct ActivateOrbelTheme {
    QString toString() const;
};
struct ActivateDarkTheme {
    QString toString() const;
};
struct ActivateCopyshopTheme {
    QString toString() const;
};
using ThemeEvent = std::variant<ActivateNeutralTheme, ActivateOrbelTheme, ActivateDarkTheme, ActivateCopyshopTheme>;

} // namespace quirevo
