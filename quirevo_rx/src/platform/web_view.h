#pragma once

#include <QSslConfiguration>
#include <QWidget>

class QUrl;

namespace quirevo {

// A widget that shows web pages and keeps their history.
class WebView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebView)

public:
    using QWidget::QWidget;
    ~WebView() override;

    virtual void load(const QUrl& url) = 0;
    virtual bool canGoBack() const = 0;
    virtual void back() = 0;
    virtual void reload() = 0;
    // Whether pages run their scripts and forms; a view without shows their text and links only.
    virtual bool runsScripts() const = 0;

signals:
    // Once, from the event loop after construction: the view can now be controlled.
    void created();
    // A page has finished loading; `url` is its address after any redirects.
    void loadFinished(const QUrl& url);
    void loadFailed(const QUrl& url);
};

// The best web view this build has: a full browser engine when one was built in, otherwise a
// light one for simple HTML pages. `ssl` adds trust for local services (light view only).
WebView* createWebView(QWidget* parent = nullptr,
                       const QSslConfiguration& ssl = QSslConfiguration::defaultConfiguration());

} // namespace quirevo
