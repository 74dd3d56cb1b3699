#pragma once

#include <QString>

#include "platform/file_opener.h"

namespace quirevo {

class DesktopFileOpener final : public FileOpener {
public:
    // `helper`: the program that opens files instead of xdg-open (Linux).
    explicit DesktopFileOpener(QString helper = QString())
        : m_helper(std::move(helper)) {}

    bool openFile(const QString& path) override;
    void openFileWatched(const QString& path, Failed failed) override;

private:
    bool launch(const QString& path, Failed failed);

    QString m_helper;
};

} // namespace quirevo
