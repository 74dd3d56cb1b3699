#include "orbel_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

bool load() {
    bool ok = true;
    QString sourceSans;
    for (const auto* style : {u"Regular", u"Semibold", u"Bold", u"Black"}) {
        const int id = QFontDatabase::addApplicationFont(u":/orbel_theme/fonts/SourceSansPro-"_s + style + u".ttf"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        ok = ok && !families.isEmpty();
        if (sourceSans.isEmpty() && !families.isEmpty()) {
            sourceSans = families.first();
        }
    }
    // The files carry Adobe's own family name, which a renamed copy may not keep under the font's
    // licence; the themes address it by the short name.
    if (!sourceSans.isEmpty() && sourceSans != kSourceSansPro) {
        QFont::insertSubstitution(kSourceSansPro.toString(), sourceSans);
    }
    const int icons = QFontDatabase::addApplicationFont(u":/orbel_theme/fonts/UserAgentIcons.ttf"_s);
    return ok && QFontDatabase::applicationFontFamilies(icons).contains(kUserAgentIcons);
}

} // namespace

bool registerOrbelFonts() {
    if (!QGuiApplication::instance()) {
        return false;
    }
    static const bool loaded = load();
    return loaded;
}

} // namespace quirevo
