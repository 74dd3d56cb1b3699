#pragma once

#include <QString>

#include "plugin_registry.h"

namespace quirevo {

// Opens a local file with the system's default application for its type.
class FileOpener : public Plugin {
public:
    virtual bool openFile(const QString& path) = 0;
};

} // namespace quirevo
