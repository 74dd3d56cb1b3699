#pragma once

#include <QStringList>

#include "plugin_registry.h"

namespace quirevo {

// What is handed to another program: files with their MIME types, a subject and a short text.
struct ShareRequest {
    QStringList paths;
    QStringList mimeTypes;
    QString subject;
    QString text;
};

// Hands files to another program chosen by the user.
class ShareSheet : public Plugin {
public:
    // Opens the sheet and returns; false when it could not be shown.
    virtual bool share(const ShareRequest& request) = 0;
};

} // namespace quirevo
