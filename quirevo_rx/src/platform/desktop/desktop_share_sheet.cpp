#include "desktop_share_sheet.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quirevo {

bool DesktopShareSheet::shareFiles(const QStringList& paths, const QString& /*text*/) {
    if (paths.isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

} // namespace quirevo
