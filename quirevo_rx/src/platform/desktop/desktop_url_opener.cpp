#include "desktop_url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace quirevo {

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    // Only web addresses: a link from a page must not start a local program.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace quirevo
