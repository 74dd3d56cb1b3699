#pragma once

#include <optional>

#include "platform/path_provider.h"

namespace quirevo {

// The folders of this desktop session (QStandardPaths). A data directory given on the command
// line (--data-dir) stands in for the application-support and the databases folder, so one
// machine can run several independent instances.
class DesktopPathProvider final : public PathProvider {
public:
    explicit DesktopPathProvider(std::optional<QString> dataDirectory = std::nullopt);

    QString temporaryDirectory() const override;
    QString documentsDirectory() const override;
    QString downloadsDirectory() const override;
    QString applicationSupportDirectory() const override;
    QString databasesDirectory() const override;
    QStringList externalStorageDirectories() const override;

private:
    std::optional<QString> m_dataDirectory;
};

} // namespace quirevo
