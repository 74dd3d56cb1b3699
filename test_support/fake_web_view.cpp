/*
 * Keeps a page history in which finish() adds an entry and back() drops the newest one but keeps
 * the first, each announcing the page now on top.
 */
#include "fake_web_view.h"

namespace quirevo::test {

FakeWebView::FakeWebView(QWidget* parent)
    : WebView(parent) {
    setObjectName(QStringLiteral("fakeWebView"));
}

FakeWebView::~FakeWebView() = default;

void FakeWebView::back() {
    ++m_backs;
    if (m_history.size() > 1) {
        m_history.removeLast();
        emit loadFinished(m_history.last());
    }
}

void FakeWebView::finish(const QUrl& url) {
    m_history.append(url);
    emit loadFinished(url);
}

} // namespace quirevo::test
