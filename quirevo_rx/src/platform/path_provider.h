#pragma once

#include <QString>
#include <QStringList>

#include "plugin_registry.h"

namespace quirevo {

// The folders the program writes to. Each call gives an absolute path; the folder may not exist yet.
class PathProvider : public Plugin {
public:
    // For short-lived files handed to other programs; only the user may enter it.
    virtual QString temporaryDirectory() const = 0;
    virtual QString documentsDirectory() const = 0;
    virtual QString downloadsDirectory() const = 0;
    virtual QString applicationSupportDirectory() const = 0;
    // The SQLite wrapper's default databases folder, used on systems other than Linux and macOS.
    virtual QString databasesDirectory() const = 0;
    // Folders on shared storage that other apps can read, most preferred first; may be empty.
    virtual QStringList externalStorageDirectories() const = 0;
};

} // namespace quirevo
