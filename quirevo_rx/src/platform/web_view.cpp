/*
 * Chooses the web view when the program is built: WebEngineView if QUIREVO_HAVE_WEBENGINE is
 * defined, otherwise TextBrowserWebView, which receives ssl.
 */
#include "web_view.h"

#include "text_browser_web_view.h"

#ifdef QUIREVO_HAVE_WEBENGINE
#include "web_engine_view.h"
#endif

namespace quirevo {

WebView::~WebView() = default;

WebView* createWebView(QWidget* parent, const QSslConfiguration& ssl) {
#ifdef QUIREVO_HAVE_WEBENGINE
    Q_UNUSED(ssl)
    return new WebEngineView(parent);
#else
    return new TextBrowserWebView(parent, ssl);
#endif
}

} // namespace quirevo
