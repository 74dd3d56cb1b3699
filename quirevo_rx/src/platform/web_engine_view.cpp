/*
 * Wraps a QWebEngineView that fills the widget and passes the WebView calls on to it. The engine
 * keeps the history itself, so canGoBack asks it each time.
 */
#include "web_engine_view.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quirevo {

WebEngineView::WebEngineView(QWidget* parent)
    : WebView(parent)
    , m_view(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    QWebEngineSettings* settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    // The engine reports success and failure through one signal with a flag; it is split here into
    // the two signals that users of WebView listen to.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok) {
            emit loadFinished(m_view->url());
        } else {
            emit loadFailed(m_view->url());
        }
    });
    // Queued, because nobody can be connected to created() while the constructor is still running.
    QMetaObject::invokeMethod(
        this, [this] { emit created(); }, Qt::QueuedConnection);
}

WebEngineView::~WebEngineView() = default;

void WebEngineView::load(const QUrl& url) {
    m_view->load(url);
}

bool WebEngineView::canGoBack() const {
    return m_view->history()->canGoBack();
}

void WebEngineView::back() {
    m_view->back();
}

void WebEngineView::reload() {
    m_view->reload();
}

} // namespace quirevo
