#pragma once

#include <QList>
#include <QUrl>

#include "platform/web_view.h"

namespace quirevo::test {

// A web view that loads nothing: it records what it is asked to do, and the test decides when
// it is created and which pages finish or fail.
class FakeWebView final : public WebView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeWebView)

public:
    explicit FakeWebView(QWidget* parent = nullptr);
    ~FakeWebView() override;

    void load(const QUrl& url) override { m_loads.append(url); }
    bool canGoBack() const override { return m_history.size() > 1; }
    void back() override;
    void reload() override { ++m_reloads; }
    bool runsScripts() const override { return m_runsScripts; }
    void setRunsScripts(bool runs) { m_runsScripts = runs; }

    void reportCreated() { emit created(); }
    // A page finished loading and joins the history.
    void finish(const QUrl& url);
    void fail(const QUrl& url) { emit loadFailed(url); }

    const QList<QUrl>& loads() const { return m_loads; }
    const QList<QUrl>& history() const { return m_history; }
    int backs() const { return m_backs; }
    int reloads() const { return m_reloads; }

private:
    QList<QUrl> m_loads;
    QList<QUrl> m_history;
    int m_backs = 0;
    int m_reloads = 0;
    bool m_runsScripts = true;
};

} // namespace quirevo::test
