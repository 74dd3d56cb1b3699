#include "open_guide.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "app_scope.h"
#include "app_settings.h"
#include "pages/webview_page.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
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
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (!app.settings.caFile.isEmpty()) {
            ssl.addCaCertificates(QSslCertificate::fromPath(app.settings.caFile));
        }
        navigator->push(new WebviewPage(QCoreApplication::translate("OpenGuide", "Anleitung"), address, *opener,
                                        createWebView(nullptr, ssl), app.clock));
        return;
    }
    opener->openUrl(address);
}

} // namespace quirevo
