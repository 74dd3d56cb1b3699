/*
 * Declares the opener that hands web addresses to the desktop's browser.
 */
#pragma once

#include "platform/url_opener.h"

namespace quirevo {

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace quirevo
