#pragma once

#include <QString>

#include "plugin_registry.h"

namespace quirevo {

// Name, version and build number of the installed program.
class PackageInfo final : public Plugin {
public:
    PackageInfo(QString name, QString package, QString versionText, QString build)
        : appName(std::move(name))
        , packageName(std::move(package))
        , version(std::move(versionText))
        , buildNumber(std::move(build)) {}

    const QString appName;
    const QString packageName;
    const QString version;
    const QString buildNumber;
};

} // namespace quirevo
