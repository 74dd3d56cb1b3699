#pragma once

#include <QList>
#include <QUrl>

#include "platform/url_opener.h"

namespace quirevo::test {

// Records the addresses it was asked to open instead of starting a browser.
class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        m_opened.append(url);
        return m_succeeds;
    }

    const QList<QUrl>& opened() const { return m_opened; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

private:
    QList<QUrl> m_opened;
    bool m_succeeds = true;
};

} // namespace quirevo::test
