#include "theme_state.h"

#include "common/enum_text.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString toString(QuirevoTheme theme) {
    return enumText(theme);
}

ThemeState::Ptr ThemeState::orbelTheme(const ThemeDefinition& theme) {
    return std::make_shared<ThemeState>(theme, QuirevoTheme::orbel);
}

ThemeState::Ptr ThemeState::darkTheme(const ThemeDefinition& theme) {
    return std::make_shared<ThemeState>(theme, QuirevoTheme::dark);
}

ThemeState::Ptr ThemeState::neutralTheme(const ThemeDefinition& theme) {
    return std::make_shared<ThemeState>(theme, QuirevoTheme::neutral);
}

ThemeState::Ptr ThemeState::copyshopTheme(const ThemeDefinition& theme) {
    return std::make_shared<ThemeState>(theme, QuirevoTheme::copyshop);
}

ThemeState::Ptr ThemeState::systemTheme(const ThemeDefinition& theme, QuirevoTheme which) {
    return std::make_shared<ThemeState>(theme, which, true);
}

TextMap ThemeState::toMap() const {
    TextMap map;
    map.text(u"theme", theme.toString()).text(u"id", quirevo::toString(id));
    if (followsSystem) {
        map.flag(u"follows_system", true);
    }
    return map;
}

} // namespace quirevo
