#pragma once

#include <QString>

#include "platform/url_opener.h"

namespace quirevo {

class DesktopUrlOpener final : public UrlOpener {
public:
    // `helper`: the program that opens addresses instead of xdg-open (Linux).
    explicit DesktopUrlOpener(QString helper = QString())
        : m_helper(std::move(helper)) {}

    bool openUrl(const QUrl& url) override;
    void openUrlWatched(const QUrl& url, Failed failed) override;

private:
    bool launch(const QUrl& url, Failed failed);

    QString m_helper;
};

} // namespace quirevo
