#pragma once

#include <QString>
#include <functional>

#include "plugin_registry.h"

namespace quirevo {

// Opens a local file with the system's default application for its type.
class FileOpener : public Plugin {
public:
    // Runs when no program could open the file.
    using Failed = std::function<void()>;

    virtual bool openFile(const QString& path) = 0;
    // The same, and `failed` runs when no program could open it, perhaps only later: a helper
    // such as xdg-open tells only when it ends.
    virtual void openFileWatched(const QString& path, Failed failed) {
        if (!openFile(path) && failed) {
            failed();
        }
    }
};

} // namespace quirevo
