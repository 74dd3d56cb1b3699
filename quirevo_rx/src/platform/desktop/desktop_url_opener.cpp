#include "desktop_url_opener.h"

#include <QUrl>

#include "system_launch.h"

namespace quirevo {

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    return launch(url, {});
}

void DesktopUrlOpener::openUrlWatched(const QUrl& url, Failed failed) {
    launch(url, std::move(failed));
}

bool DesktopUrlOpener::launch(const QUrl& url, Failed failed) {
    // Only web addresses: a link from a page must not start a local program.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        if (failed) {
            failed();
        }
        return false;
    }
    return launchWithSystem(url, std::move(failed), m_helper);
}

} // namespace quirevo
