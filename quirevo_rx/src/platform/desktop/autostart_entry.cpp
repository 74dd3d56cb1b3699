#include "autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quirevo {

using namespace Qt::StringLiterals;

AutostartEntry::AutostartEntry(QString folder)
    : m_folder(std::move(folder)) {}

QString AutostartEntry::defaultFolder(const QProcessEnvironment& environment) {
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    QString config = environment.value(u"XDG_CONFIG_HOME"_s);
    if (config.isEmpty() || QDir::isRelativePath(config)) {
        config = QDir(environment.value(u"HOME"_s, QDir::homePath())).filePath(u".config"_s);
    }
    return QDir(config).filePath(u"autostart"_s);
}

QByteArray AutostartEntry::contents() {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orbel Quirevo\n"
           "Comment=Takes what is printed to Orbel-Quirevo while the window is closed\n"
           "Comment[de]=Nimmt an, was auf Orbel-Quirevo gedruckt wird, auch bei geschlossenem Fenster\n"
           "Icon=de.dadevavarad.OrbelQuirevo\n"
           // Without the program (its package removed) the desktop skips the entry left behind.
           "TryExec=quirevo_rx\n"
           "Exec=quirevo_rx --hidden\n"
           "Terminal=false\n"
           // No window comes that could end a launch's busy cursor.
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

QString AutostartEntry::path() const {
    return QDir(m_folder).filePath(QString::fromLatin1(kFileName));
}

bool AutostartEntry::isEnabled() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Hidden=true is how the autostart standard turns an entry off; GNOME's tools write their own key.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

bool AutostartEntry::enable() {
    if (!QDir().mkpath(m_folder)) {
        return false;
    }
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = contents();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AutostartEntry::disable() {
    QFile file(path());
    return file.remove() || !file.exists();
}

} // namespace quirevo
