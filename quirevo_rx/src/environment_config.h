#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace quirevo {

// Build-time settings of this build; nothing at run time changes them.
struct EnvironmentConfig {
    static constexpr bool debug = false;
    static constexpr bool desktop = true;
    static constexpr int directPrinter = 0;
    static constexpr bool terminal = false;
    static constexpr bool kiosk = false;
    static constexpr const char* backend = "";

    // The six keys in their fixed order.
    static std::vector<std::pair<QString, QVariant>> toMap();
    static QVariantMap toVariantMap();
};

} // namespace quirevo
