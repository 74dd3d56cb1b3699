#include "spool_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>

#include <QtConcurrent/QtConcurrentRun>

#include "app_scope.h"
#include "common/clock.h"
#include "console.h"
#include "file_access.h"
#include "platform/notifier.h"
#include "platform/plugin_registry.h"
#include "regular_file.h"
#include "spool_options.h"
#include "upload_tracker.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString optionsPath(const QString& pdfPath) {
    return pdfPath + u".options"_s;
}

} // namespace

SpoolWatcher::SpoolWatcher(const AppScope& app, UploadBloc& uploads, QString folder, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_uploads(uploads)
    , m_tracker(new UploadTracker(uploads, this))
    , m_folder(QDir::cleanPath(std::move(folder))) {}

SpoolWatcher::~SpoolWatcher() = default;

bool SpoolWatcher::start() {
    writeConsole(u"setting up watcher"_s);
    QDir().mkpath(m_folder);
    const QFileInfo folder(m_folder);
    if (!folder.isDir()) {
        m_log.warning(u"no spool folder at "_s + m_folder + u": nothing is watched"_s);
        return false;
    }
    m_entries = folderEntries();
    for (const QString& path : std::as_const(m_entries)) {
        if (path.endsWith(u".pdf"_s)) {
            take(path, false);
        }
    }
    m_watcher = new QFileSystemWatcher(this);
    if (!m_watcher->addPath(m_folder)) {
        m_log.warning(u"cannot watch the spool folder "_s + m_folder);
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SpoolWatcher::onFolderChanged);
    writeConsole(u"watcher ready"_s);
    if (m_app.platform == TargetPlatform::Linux || m_app.platform == TargetPlatform::MacOs) {
        writeConsole(u"loading notifications"_s);
    }
    return true;
}

QSet<QString> SpoolWatcher::folderEntries() const {
    QSet<QString> entries;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        entries.insert(dir.filePath(name));
    }
    return entries;
}

void SpoolWatcher::onFolderChanged() {
    const QSet<QString> now = folderEntries();
    for (const QString& path : now) {
        if (!m_entries.contains(path)) {
            writeConsole(path + u" add"_s);
            if (path.endsWith(u"pdf"_s)) {
                take(path, true);
            }
        }
    }
    for (const QString& path : std::as_const(m_entries)) {
        if (!now.contains(path)) {
            writeConsole(path + u" remove"_s);
        }
    }
    m_entries = now;
}

void SpoolWatcher::take(const QString& path, bool notify) {
    if (m_inFlight.contains(path)) {
        return; // one upload per file at a time
    }
    m_inFlight.insert(path);
    waitUntilSettled(path, QFileInfo(path).size(), notify);
}

void SpoolWatcher::waitUntilSettled(const QString& path, qint64 lastSize, bool notify) {
    m_app.clock.callAfter(kSettleTime, this, [this, path, lastSize, notify] {
        const QFileInfo file(path);
        if (file.isSymLink() || !file.isFile()) {
            m_log.info(u"not a regular file, left alone: "_s + path);
            m_inFlight.remove(path);
            return;
        }
        if (file.size() != lastSize) {
            waitUntilSettled(path, file.size(), notify); // still being written
            return;
        }
        send(path, notify);
    });
}

void SpoolWatcher::send(const QString& path, bool notify) {
    // Files from a print queue belong to another user. One that would stay after its upload
    // would be uploaded again at every start, so it is left alone until someone fixes the rights;
    // it is looked at again only at the next start.
    if (const std::optional<QString> reason = whyNotDeletable(path)) {
        m_log.warning(u"cannot delete "_s + path + u" after its upload ("_s + *reason + u"), so it is not uploaded"_s);
        m_inFlight.remove(path);
        return;
    }
    SpoolOptions options = SpoolOptions::defaults(m_app.clock.now());
    if (QFileInfo(optionsPath(path)).exists() || QFileInfo(optionsPath(path)).isSymLink()) {
        const std::optional<QByteArray> text = readRegularFile(optionsPath(path), kMaxOptionsSize);
        const std::optional<SpoolOptions> read = text ? SpoolOptions::parse(*text) : std::nullopt;
        if (!text) {
            m_log.warning(u"cannot read the options file of "_s + path + u" ("_s + whyNotReadable(optionsPath(path)) +
                          u"), so it is not uploaded"_s);
            m_inFlight.remove(path);
            return;
        }
        if (read) {
            options = *read;
        } else {
            // Kept as it is, for the next start: a guess at the options could print wrongly.
            m_log.warning(u"damaged options file, "_s + path + u" is not uploaded"_s);
            m_inFlight.remove(path);
            return;
        }
    }
    // Read off the event loop's thread: a spooled document may be large.
    auto* reading = new QFutureWatcher<std::optional<QByteArray>>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, path, options, notify] {
        reading->deleteLater();
        std::optional<QByteArray> document = reading->result();
        if (!document) {
            m_log.warning(u"cannot read "_s + path + u" ("_s + whyNotReadable(path) + u"), so it is not uploaded"_s);
            m_inFlight.remove(path);
            return;
        }
        m_tracker->upload(std::move(*document), options.filename, options.options, this,
                          [this, path](bool accepted) { finish(path, accepted); });
        emit uploadStarted(path);
        if (notify) {
            notifyAdded(options.filename.value_or(QFileInfo(path).fileName()));
        }
    });
    reading->setFuture(QtConcurrent::run([path] { return readRegularFile(path, kMaxDocumentSize); }));
}

void SpoolWatcher::finish(const QString& path, bool accepted) {
    m_inFlight.remove(path);
    if (accepted) {
        m_nextRetry.remove(path);
        for (const QString& file : {path, optionsPath(path)}) {
            QFile spooled(file);
            if (QFileInfo(file).isFile() && !spooled.remove()) {
                m_log.warning(u"uploaded, but cannot delete "_s + file + u": "_s + spooled.errorString());
            }
        }
    } else {
        const std::chrono::milliseconds pause = m_nextRetry.value(path, kFirstRetry);
        m_nextRetry.insert(path, std::min<std::chrono::milliseconds>(pause * 2, kLongestRetry));
        m_log.info(u"upload of "_s + path + u" refused, next try in "_s + QString::number(pause.count() / 1000) +
                   u" s"_s);
        m_app.clock.callAfter(pause, this, [this, path] {
            if (QFileInfo(path).isFile()) {
                take(path, false);
            } else {
                m_nextRetry.remove(path);
            }
        });
    }
    emit uploadEnded(path, accepted);
}

void SpoolWatcher::notifyAdded(const QString& name) {
    if (m_app.platform != TargetPlatform::Linux && m_app.platform != TargetPlatform::MacOs) {
        return;
    }
    if (auto* notifier = m_app.plugins.find<Notifier>()) {
        notifier->notify(u"Neuer Druckjob"_s, u"\""_s + name + u"\" wird hochgeladen"_s);
    }
}

} // namespace quirevo
