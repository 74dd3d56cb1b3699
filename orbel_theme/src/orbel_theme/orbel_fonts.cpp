#include "orbel_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QString>
#include <QStringList>
#include <future>

#include <fontconfig/fontconfig.h>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Added from the resource's bytes in place: by file name, Qt copies the whole file onto the heap
// once for the database and once more for every face it draws with.
int addFont(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) {
        return -1;
    }
    const QByteArray data = resource.compressionAlgorithm() == QResource::Compression::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                          static_cast<qsizetype>(resource.size()))
                                : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data);
}

bool load() {
    bool ok = true;
    QString sourceSans;
    for (const auto* style : {u"Regular", u"Semibold", u"Bold", u"Black"}) {
        const int id = addFont(u":/orbel_theme/fonts/SourceSansPro-"_s + style + u".ttf"_s);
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
    const int icons = addFont(u":/orbel_theme/fonts/UserAgentIcons.ttf"_s);
    return ok && QFontDatabase::applicationFontFamilies(icons).contains(kUserAgentIcons);
}

std::future<void>& preparation() {
    static std::future<void> reading;
    return reading;
}

} // namespace

void prepareOrbelFonts() {
    if (!preparation().valid()) {
        preparation() = std::async(std::launch::async, [] { FcInit(); });
    }
}

bool registerOrbelFonts() {
    if (!QGuiApplication::instance()) {
        return false;
    }
    // The font database must not start reading the configuration a second time.
    if (preparation().valid()) {
        preparation().get();
    }
    static const bool loaded = load();
    return loaded;
}

} // namespace quirevo
