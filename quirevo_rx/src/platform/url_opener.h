#pragma once

#include <functional>

#include "plugin_registry.h"

class QUrl;

namespace quirevo {

// Opens an address in the system's web browser.
class UrlOpener : public Plugin {
public:
    // Runs when no program could open what was asked for.
    using Failed = std::function<void()>;

    // Hands `url` to the browser; false when that was not possible.
    virtual bool openUrl(const QUrl& url) = 0;
    // The same, and `failed` runs when no program could open it, perhaps only later: a helper
    // such as xdg-open tells only when it ends.
    virtual void openUrlWatched(const QUrl& url, Failed failed) {
        if (!openUrl(url) && failed) {
            failed();
        }
    }
};

} // namespace quirevo
