#include "desktop_path_provider.h"

#include <QDir>
#include <QStandardPaths>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString location(QStandardPaths::StandardLocation kind) {
    return QDir(QStandardPaths::writableLocation(kind)).absolutePath();
}

} // namespace

DesktopPathProvider::DesktopPathProvider(std::optional<QString> dataDirectory) {
    if (dataDirectory && !dataDirectory->isEmpty()) {
        // Made absolute once, so a relative argument keeps its meaning if the working directory
        // changes later: "data" given in /home/u stays /home/u/data. An empty argument counts as
        // none.
        m_dataDirectory = QDir(*dataDirectory).absolutePath();
    }
}

QString DesktopPathProvider::temporaryDirectory() const {
    // Not the shared /tmp: what is put here for another program is the user's alone. The runtime
    // folder is the user's and goes at the logout; without one, the user's cache folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return QDir(runtime).absoluteFilePath(u"orbel-quirevo"_s);
    }
    return location(QStandardPaths::CacheLocation) + u"/tmp"_s;
}

QString DesktopPathProvider::documentsDirectory() const {
    return location(QStandardPaths::DocumentsLocation);
}

QString DesktopPathProvider::downloadsDirectory() const {
    return location(QStandardPaths::DownloadLocation);
}

QString DesktopPathProvider::applicationSupportDirectory() const {
    return m_dataDirectory ? *m_dataDirectory : location(QStandardPaths::AppDataLocation);
}

QString DesktopPathProvider::databasesDirectory() const {
    // The suffix belongs to the standard location only. With /srv/q as data directory, this and
    // applicationSupportDirectory() both return /srv/q.
    return m_dataDirectory ? *m_dataDirectory : location(QStandardPaths::AppDataLocation) + u"/databases"_s;
}

QStringList DesktopPathProvider::externalStorageDirectories() const {
    // A desktop has no separate shared storage; the downloads folder is where users look for files.
    return {downloadsDirectory()};
}

} // namespace quirevo
