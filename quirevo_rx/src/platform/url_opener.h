#pragma once

#include "plugin_registry.h"

class QUrl;

namespace quirevo {

// Opens an address in the system's web browser.
class UrlOpener : public Plugin {
public:
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace quirevo
