#pragma once

#include "plugin_registry.h"

#include <QStringList>

namespace quirevo {

// Hands files to another program chosen by the user.
class ShareSheet : public Plugin {
public:
    virtual bool shareFiles(const QStringList& paths, const QString& text) = 0;
};

} // namespace quirevo
