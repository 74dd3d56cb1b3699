#pragma once

#include <QPointer>
#include <QUrl>

#include "web_view.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace quirevo {

// A light web view for simple pages: HTML, plain text and images, links and history; no scripts.
// Used where no browser engine is built in.
class TextBrowserWebView final : public WebView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextBrowserWebView)

public:
    explicit TextBrowserWebView(QWidget* parent = nullptr,
                                const QSslConfiguration& ssl = QSslConfiguration::defaultConfiguration());
    ~TextBrowserWebView() override;

    void load(const QUrl& url) override;
    bool canGoBack() const override { return m_history.size() > 1; }
    void back() override;
    void reload() override;
    bool runsScripts() const override { return false; }

    // The address of the page shown, or empty before the first page.
    QUrl url() const { return m_history.isEmpty() ? QUrl() : m_history.last(); }

private:
    enum class Move { forward, back, stay };

    void fetch(const QUrl& url, Move move);
    void pageArrived(QNetworkReply* reply, Move move);
    bool showContent(QNetworkReply* reply, const QUrl& url);
    void followLink(const QUrl& link);
    void fetchImages(const QUrl& pageUrl);

    QTextBrowser* m_browser = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QSslConfiguration m_ssl;
    QPointer<QNetworkReply> m_pending;
    QList<QUrl> m_history;
    // Images of an earlier page that arrive late must not land in the current one.
    int m_page = 0;
};

} // namespace quirevo
