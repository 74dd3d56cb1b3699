/*
 * Turns the compile-time settings into pairs of key and value, so that code can pass them on as
 * data.
 */
#include "environment_config.h"

namespace quirevo {

using namespace Qt::StringLiterals;

std::vector<std::pair<QString, QVariant>> EnvironmentConfig::toMap() {
    return {
        {u"debug"_s, debug},       {u"desktop"_s, desktop}, {u"direct_printer"_s, directPrinter},
        {u"terminal"_s, terminal}, {u"kiosk"_s, kiosk},     {u"backend"_s, QString::fromUtf8(backend)},
    };
}

QVariantMap EnvironmentConfig::toVariantMap() {
    // Sorted by key, unlike the list it is filled from.
    QVariantMap map;
    for (const auto& [key, value] : toMap()) {
        map.insert(key, value);
    }
    return map;
}

} // namespace quirevo
