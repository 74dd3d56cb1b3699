#include "desktop_file_opener.h"

#include <QFileInfo>
#include <QUrl>

#include "system_launch.h"

namespace quirevo {

bool DesktopFileOpener::openFile(const QString& path) {
    return launch(path, {});
}

void DesktopFileOpener::openFileWatched(const QString& path, Failed failed) {
    launch(path, std::move(failed));
}

bool DesktopFileOpener::launch(const QString& path, Failed failed) {
    if (!QFileInfo(path).isFile()) {
        if (failed) {
            failed();
        }
        return false;
    }
    return launchWithSystem(QUrl::fromLocalFile(path), std::move(failed), m_helper);
}

} // namespace quirevo
