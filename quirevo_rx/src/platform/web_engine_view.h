#pragma once

#include "web_view.h"

class QWebEngineView;

namespace quirevo {

// The web view on the Chromium engine, with scripts and zooming; built only where QtWebEngine exists.
class WebEngineView final : public WebView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebEngineView)

public:
    explicit WebEngineView(QWidget* parent = nullptr);
    ~WebEngineView() override;

    void load(const QUrl& url) override;
    bool canGoBack() const override;
    void back() override;
    void reload() override;
    bool runsScripts() const override { return true; }

private:
    QWebEngineView* m_view = nullptr;
};

} // namespace quirevo
