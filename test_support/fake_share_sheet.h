#pragma once

#include <QList>

#include "platform/share_sheet.h"

namespace quirevo::test {

// Records what it was asked to share instead of showing a sheet.
class FakeShareSheet final : public ShareSheet {
public:
    bool share(const ShareRequest& request) override {
        m_requests.append(request);
        return true;
    }

    const QList<ShareRequest>& requests() const { return m_requests; }

private:
    QList<ShareRequest> m_requests;
};

} // namespace quirevo::test
