/*
 * Opens an existing file with the desktop's default program; folders and missing paths give false.
 */
#include "desktop_file_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quirevo {

bool DesktopFileOpener::openFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quirevo
