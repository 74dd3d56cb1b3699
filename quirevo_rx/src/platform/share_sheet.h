#pragma once

#include <QStringList>
#include <functional>

#include "plugin_registry.h"

namespace quirevo {

// How the sheet ended: closed without giving the files to anyone, or with the files given to
// another program (or their paths to the user), which may still read them after the sheet is gone.
enum class ShareOutcome { Dismissed, HandedOn };

// What is handed to another program: files with their MIME types, a subject and a short text.
struct ShareRequest {
    QStringList paths;
    QStringList mimeTypes;
    QString subject;
    QString text;
    // Told once when the sheet is done with the files; may be empty.
    std::function<void(ShareOutcome)> finished;
    // Told, possibly long after `finished`, when the program the user chose for a file reported
    // that it could not take it; may be empty.
    std::function<void(const QString& path)> notTaken;
};

// Hands files to another program chosen by the user.
class ShareSheet : public Plugin {
public:
    // Opens the sheet and returns; false when it could not be shown (then `finished` is not told).
    virtual bool share(const ShareRequest& request) = 0;
};

} // namespace quirevo
