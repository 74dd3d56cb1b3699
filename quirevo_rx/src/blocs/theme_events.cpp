#include "theme_events.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString ActivateNeutralTheme::toString() const {
    return u"[ActivateNeutralTheme]"_s;
}
QString ActivateOrbelTheme::toString() const {
    return u"[ActivateOrbelTheme]"_s;
}
QString ActivateDarkTheme::toString() const {
    return u"[ActivateDarkTheme]"_s;
}
QString ActivateCopyshopTheme::toString() const {
    return u"[ActivateCopyshopTheme]"_s;
}
QString ActivateSystemTheme::toString() const {
    return u"[ActivateSystemTheme]"_s;
}
QString SystemSchemeChanged::toString() const {
    return u"[SystemSchemeChanged]"_s;
}

} // namespace quirevo
