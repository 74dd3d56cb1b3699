#include "theme_state.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString toString(QuirevoTheme theme) {
    switch (theme) {
    case QuirevoTheme::orbel:
        return u"QuirevoTheme.orbel"_s;
    case QuirevoTheme::dark:
        return u"QuirevoTheme.dark"_s;
    case QuirevoTheme::neutral:
        return u"QuirevoTheme.neutral"_s;
    case QuirevoTheme::copyshop:
        break;
    }
    return u"QuirevoTheme.copyshop"_s;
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
