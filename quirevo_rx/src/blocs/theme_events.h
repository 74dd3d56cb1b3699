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
// Follow the desktop's light or dark preference.
struct ActivateSystemTheme {
    QString toString() const;
};
// The desktop's preference changed.
struct SystemSchemeChanged {
    QString toString() const;
};
using ThemeEvent = std::variant<ActivateNeutralTheme, ActivateOrbelTheme, ActivateDarkTheme, ActivateCopyshopTheme,
                                ActivateSystemTheme, SystemSchemeChanged>;

} // namespace quirevo
