#pragma once

#include <QList>

#include "platform/share_sheet.h"

namespace quirevo::test {

// Records what it was asked to share instead of showing a sheet.
class FakeShareSheet final : public ShareSheet {
public:
    bool share(const ShareRequest& request) override {
        m_requests.append(request);
        return m_shows;
    }

    const QList<ShareRequest>& requests() const { return m_requests; }
    // As a sheet that cannot be shown: share() says so.
    void setShows(bool shows) { m_shows = shows; }

private:
    QList<ShareRequest> m_requests;
    bool m_shows = true;
};

} // namespace quirevo::test
