#pragma once

class QUrl;

namespace quirevo {

// Opens an address in the system's web browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace quirevo
