#include "open_guide.h"

#include <QCoreApplication>
#include <QSslConfiguration>

#include "app_scope.h"
#include "app_settings.h"
#include "pages/open_externally.h"
#include "pages/webview_page.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
#include "tls_library.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void openGuide(QWidget* from, const AppScope& app) {
    const QUrl address = app.settings.guidePageUrl();
    auto* opener = app.plugins.find<UrlOpener>();
    if (!opener) {
        return;
    }
    Navigator* navigator = Navigator::of(from);
    if (isMobile(app.platform) && navigator) {
        navigator->push(new WebviewPage(QCoreApplication::translate("OpenGuide", "Anleitung"), address, *opener,
                                        createWebView(nullptr, tlsConfiguration(app.settings.caFile)), app.clock));
        return;
    }
    openUrlExternally(from, app, address);
}

} // namespace quirevo
