#pragma once

#include "plugin_registry.h"

#include <QString>

namespace quirevo {

// Name, version and build number of the installed program.
class PackageInfo final : public Plugin {
public:
    PackageInfo(QString appName, QString packageName, QString version, QString buildNumber)
        : appName(std::move(appName))
        , packageName(std::move(packageName))
        , version(std::move(version))
        , buildNumber(std::move(buildNumber)) {}

    const QString appName;
    const QString packageName;
    const QString version;
    const QString buildNumber;
};

} // namespace quirevo
