#include "spool_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>

#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app_scope.h"
#include "app_settings.h"
#include "common/clock.h"
#include "console.h"
#include "file_access.h"
#include "platform/notifier.h"
#include "platform/plugin_registry.h"
#include "regular_file.h"
#include "undecodable_names.h"
#include "upload_tracker.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Appended to the full name: "job.pdf" has "job.pdf.options", which does not end in "pdf" and so
// is never taken for a document.
QString optionsPath(const QString& pdfPath) {
    return pdfPath + u".options"_s;
}

bool existsOrIsLink(const QString& path) {
    const QFileInfo info(path);
    // exists() is false for a dangling link, which still occupies the name.
    return info.exists() || info.isSymLink();
}

// Refusals for the document itself: sending it again would be refused again.
std::optional<QString> finalRefusal(int status) {
    // The German texts are also the keys by which moveAside looks up the translation, so they must
    // stay the same as in the translation files.
    switch (status) {
    case 400:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("quirevo::SpoolWatcher", "Die Datei ist defekt."));
    case 413:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("quirevo::SpoolWatcher", "Die Datei ist größer, als der Dienst annimmt."));
    case 415:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("quirevo::SpoolWatcher", "Das Format der Datei wird nicht unterstützt."));
    default:
        return std::nullopt;
    }
}

bool worthRetrying(int status) {
    // Other statuses, 401 for example, are neither final nor retried: finish leaves the file for
    // the next start.
    return status == 0 || (status >= 500 && status <= 599);
}

constexpr auto kRefusedFolder = "abgelehnt";

// The name that `pdf` takes in the folder of refused documents: its own, or with a number when that
// or its options file's name is taken there.
template <typename Taken>
QString freeRefusedName(const QFileInfo& pdf, Taken taken) {
    QString name = pdf.fileName();
    for (int n = 2; taken(name) || taken(optionsPath(name)); ++n) {
        name = pdf.completeBaseName() + u"-"_s + QString::number(n) + u"."_s + pdf.suffix();
    }
    return name;
}

#ifdef Q_OS_UNIX
// A folder held open, closed with it.
class OpenFolder {
public:
    explicit OpenFolder(int fd)
        : m_fd(fd) {}
    ~OpenFolder() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

// Moves the PDF at `path`, and its options file, into the folder of refused documents beside it
// (made when missing); the PDF's new path, or nullopt with `why` for a log line. In a spool folder
// that everybody may write into, that name may be another user's link or folder: only a real
// folder of this user's own is taken, checked on the opened folder without following a link, and
// the files go into that very folder.
std::optional<QString> moveIntoRefusedFolder(const QString& path, QString& why) {
    const QFileInfo pdf(path);
    const QString refused = QDir(pdf.absolutePath()).filePath(QLatin1StringView(kRefusedFolder));
#ifdef Q_OS_UNIX
    const OpenFolder parent(
        ::open(QFile::encodeName(pdf.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd() < 0) {
        why = u"the folder "_s + pdf.absolutePath() + u" cannot be opened: "_s + errorText();
        return std::nullopt;
    }
    if (::mkdirat(parent.fd(), kRefusedFolder, 0700) != 0 && errno != EEXIST) {
        why = u"the folder "_s + refused + u" cannot be made: "_s + errorText();
        return std::nullopt;
    }
    const OpenFolder folder(::openat(parent.fd(), kRefusedFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (folder.fd() < 0 || ::fstat(folder.fd(), &info) != 0 || info.st_uid != ::geteuid()) {
        why = refused + u" is not a folder of this user's own (a link, a file or another user's folder)"_s;
        return std::nullopt;
    }
    const QString target = freeRefusedName(pdf, [&](const QString& name) {
        struct stat existing {};
        return ::fstatat(folder.fd(), QFile::encodeName(name).constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    });
    const QByteArray from = QFile::encodeName(pdf.fileName());
    const QByteArray to = QFile::encodeName(target);
    if (::renameat(parent.fd(), from.constData(), folder.fd(), to.constData()) != 0) {
        why = u"it cannot be moved to "_s + refused + u": "_s + errorText();
        return std::nullopt;
    }
    const QByteArray fromOptions = from + ".options";
    struct stat options {};
    if (::fstatat(parent.fd(), fromOptions.constData(), &options, AT_SYMLINK_NOFOLLOW) == 0) {
        ::renameat(parent.fd(), fromOptions.constData(), folder.fd(), QByteArray(to + ".options").constData());
    }
#else
    if (!QDir().mkpath(refused)) {
        why = u"the folder "_s + refused + u" cannot be made"_s;
        return std::nullopt;
    }
    const QString target =
        freeRefusedName(pdf, [&](const QString& name) { return existsOrIsLink(QDir(refused).filePath(name)); });
    if (!QFile::rename(path, QDir(refused).filePath(target))) {
        why = u"it cannot be moved to "_s + refused;
        return std::nullopt;
    }
    if (existsOrIsLink(optionsPath(path))) {
        QFile::rename(optionsPath(path), optionsPath(QDir(refused).filePath(target)));
    }
#endif
    return QDir(refused).filePath(target);
}

} // namespace

// One spooled document on its way: the files as they were opened, so that only they are deleted.
struct SpoolWatcher::Spooled {
    QString path;
    QString shownName;
    std::shared_ptr<RegularFile> pdf;
    // Null when there was no options file and the defaults were used.
    std::shared_ptr<RegularFile> options;
};

SpoolWatcher::SpoolWatcher(const AppScope& app, UploadBloc& uploads, QString folder, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_uploads(uploads)
    , m_tracker(new UploadTracker(uploads, this))
    , m_folder(QDir::cleanPath(std::move(folder))) {}

SpoolWatcher::~SpoolWatcher() = default;

QString SpoolWatcher::userFolder() const {
#ifdef Q_OS_UNIX
    const passwd* me = ::getpwuid(::geteuid());
    // A user without an entry in the user database gets an empty name, and then only the common
    // folder is watched.
    const QString name = me ? QString::fromLocal8Bit(me->pw_name) : QString();
#else
    const QString name = qEnvironmentVariable("USERNAME");
#endif
    return name.isEmpty() ? QString() : QDir(m_folder).filePath(name);
}

bool SpoolWatcher::isOwnFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat, so that a link to a folder of this user is not accepted as the folder itself.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
#else
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
#endif
}

bool SpoolWatcher::isTrustedOwner(qint64 ownerId) {
#ifdef Q_OS_UNIX
    // The printer writes each job as the user who printed it: a file of anyone else (a job of an
    // older set-up, written by the printer for whoever printed) is not this user's to upload.
    return ownerId == static_cast<qint64>(::geteuid());
#else
    Q_UNUSED(ownerId);
    return true;
#endif
}

bool SpoolWatcher::start() {
    // Later screens only raise the count; the folder is watched and read in once.
    if (m_watcher) {
        ++m_screens;
        return true;
    }
    writeConsole(u"setting up watcher"_s);
    // The result is not needed: the isDir test below decides, also when the folder was there
    // before.
    QDir().mkpath(m_folder);
    const QFileInfo folder(m_folder);
    if (!folder.isDir()) {
        m_log.warning(u"no spool folder at "_s + m_folder + u": nothing is watched"_s);
        // Returns before the count is raised, so a failed start must not be matched by a stop.
        return false;
    }
    ++m_screens;
    m_watcher = new QFileSystemWatcher(this);
    // Watched before it is listed: a file arriving in between is then in the listing or reported
    // by the signal.
    if (!m_watcher->addPath(m_folder)) {
        m_log.warning(u"cannot watch the spool folder "_s + m_folder);
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SpoolWatcher::onFolderChanged);
    watchUserFolder();
    m_entries = folderEntries();
    for (const QString& path : std::as_const(m_entries)) {
        if (path.endsWith(u".pdf"_s)) {
            // Left over from before the start, so without a notice. The listing is already in
            // m_entries, and onFolderChanged will not report these files as new.
            take(path, false);
        }
    }
    writeConsole(u"watcher ready"_s);
    if (m_app.platform == TargetPlatform::Linux || m_app.platform == TargetPlatform::MacOs) {
        writeConsole(u"loading notifications"_s);
    }
    return true;
}

void SpoolWatcher::stop() {
    // A stop without a start does nothing. With two screens the first stop lowers the count to 1
    // and the watch goes on.
    if (m_screens == 0 || --m_screens > 0) {
        return;
    }
    delete m_watcher;
    // start takes a null pointer as the sign to set everything up again. Uploads under way are not
    // cancelled.
    m_watcher = nullptr;
}

void SpoolWatcher::watchUserFolder() {
    // The printer puts each user's jobs into a folder of that user's own, which it makes at the
    // first job: it may appear at any time.
    const QString folder = userFolder();
    // Runs at every folder change, so a folder already watched is skipped. The watcher must exist.
    if (folder.isEmpty() || m_watcher->directories().contains(folder) || !isOwnFolder(folder)) {
        return;
    }
    if (!m_watcher->addPath(folder)) {
        m_log.warning(u"cannot watch the spool folder "_s + folder);
    }
}

QSet<QString> SpoolWatcher::folderEntries() const {
    QSet<QString> entries;
    for (const QString& folder : m_watcher->directories()) {
        // A name that is not UTF-8 could never be opened by the name Qt lists.
        renameUndecodableNames(folder);
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            entries.insert(dir.filePath(name));
        }
    }
    return entries;
}

void SpoolWatcher::onFolderChanged() {
    // Comes first, so that jobs already lying in a newly made user folder are in the listing below
    // and count as new.
    watchUserFolder();
    // The signal does not say which file changed; the difference between two listings does.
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
    // Every way out must remove the path again, or the file would be ignored for as long as this
    // object lives.
    m_inFlight.insert(path);
    waitUntilSettled(path, QFileInfo(path).size(), notify);
}

// Sends the file once two looks, kSettleTime apart, find the same size. With sizes 0, 4096 and
// 4096 the first look after the start value waits again and the second one sends.
void SpoolWatcher::waitUntilSettled(const QString& path, qint64 lastSize, bool notify) {
    m_app.clock.callAfter(kSettleTime, this, [this, path, lastSize, notify] {
        const QFileInfo file(path);
        // Also true when the file has vanished in the meantime.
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

// Gives up on the file until the next start: it stays in m_entries, so a folder change does not
// bring it back.
void SpoolWatcher::drop(const QString& path, const QString& warning) {
    m_log.warning(warning);
    m_inFlight.remove(path);
}

std::optional<SpoolOptions> SpoolWatcher::readOptions(const QString& path, std::shared_ptr<RegularFile>& file) {
    const QString optionsFile = optionsPath(path);
    if (!existsOrIsLink(optionsFile)) {
        return SpoolOptions::defaults(m_app.clock.now());
    }
    std::optional<RegularFile> opened = RegularFile::open(optionsFile);
    if (!opened) {
        m_log.warning(u"cannot read the options file of "_s + path + u" ("_s + whyNotReadable(optionsFile) + u")"_s);
        refuseForItsOptions(path, QString::fromUtf8(QT_TRANSLATE_NOOP("quirevo::SpoolWatcher",
                                                                      "Seine Druckoptionen lassen sich nicht lesen.")));
        return std::nullopt;
    }
    if (!isTrustedOwner(opened->ownerId())) {
        drop(path, u"the options file of "_s + path + u" belongs to another user, so it is not uploaded"_s);
        return std::nullopt;
    }
    const std::optional<QByteArray> text = opened->readAll(kMaxOptionsSize);
    const std::optional<SpoolOptions> read = text ? SpoolOptions::parse(*text) : std::nullopt;
    if (!read) {
        // Not uploaded with a guess at the options, which could print wrongly, nor left without
        // a word: it goes aside with the reason.
        refuseForItsOptions(path, QString::fromUtf8(QT_TRANSLATE_NOOP("quirevo::SpoolWatcher",
                                                                      "Seine Druckoptionen sind beschädigt.")));
        return std::nullopt;
    }
    file = std::make_shared<RegularFile>(std::move(*opened));
    return read;
}

void SpoolWatcher::send(const QString& path, bool notify) {
    // Files from a print queue belong to another user. One that would stay after its upload
    // would be uploaded again at every start, so it is left alone until someone fixes the rights;
    // it is looked at again only at the next start.
    if (const std::optional<QString> reason = whyNotDeletable(path)) {
        drop(path, u"cannot delete "_s + path + u" after its upload ("_s + *reason + u"), so it is not uploaded"_s);
        return;
    }
    // Opened once: the owner, the size and the bytes are those of one and the same file.
    std::optional<RegularFile> pdf = RegularFile::open(path);
    if (!pdf) {
        drop(path, u"cannot read "_s + path + u" ("_s + whyNotReadable(path) + u"), so it is not uploaded"_s);
        return;
    }
    if (!isTrustedOwner(pdf->ownerId())) {
        drop(path, path + u" belongs to another user, so it is not uploaded"_s);
        return;
    }
    auto spooled = std::make_shared<Spooled>();
    spooled->path = path;
    // Shared, because the reading thread and the upload's callback both need the open file.
    spooled->pdf = std::make_shared<RegularFile>(std::move(*pdf));
    const std::optional<SpoolOptions> options = readOptions(path, spooled->options);
    if (!options) {
        return;
    }
    // Only for display: the upload itself gets the name from the options, which may be absent.
    spooled->shownName = options->filename.value_or(QFileInfo(path).fileName());
    const qint64 limit = m_app.settings.uploadLimit;
    // Refused here without sending it, with the same text as the service's 413.
    if (spooled->pdf->size() > limit) {
        m_inFlight.remove(path);
        moveAside(path, spooled->shownName, finalRefusal(413).value_or(QString()));
        return;
    }
    // Read off the event loop's thread: a spooled document may be large.
    auto* reading = new QFutureWatcher<std::optional<QByteArray>>(this);
    // Connected before setFuture below, so that a read that ends at once is not missed.
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, spooled, options, notify] {
        // Not deleted directly, since this runs inside the watcher's own signal.
        reading->deleteLater();
        std::optional<QByteArray> document = reading->result();
        if (!document) {
            drop(spooled->path, u"cannot read "_s + spooled->path +
                                    u" (a read error, or it grew past the limit), "
                                    u"so it is not uploaded"_s);
            return;
        }
        m_tracker->upload(std::move(*document), options->filename, options->options, this,
                          [this, spooled](const UploadEnd& end) { finish(spooled, end); });
        emit uploadStarted(spooled->path);
        // Files found at the start and retries come without a notice.
        if (notify) {
            notifyAdded(spooled->shownName);
        }
    });
    // The job holds its own reference to the file and does not touch this object, so it may
    // outlast it.
    reading->setFuture(QtConcurrent::run([file = spooled->pdf, limit] { return file->readAll(limit); }));
}

void SpoolWatcher::finish(const std::shared_ptr<Spooled>& spooled, const UploadEnd& end) {
    const QString& path = spooled->path;
    // Released before anything else, so that a retry or a new document at this path can be taken.
    m_inFlight.remove(path);
    if (end.accepted) {
        m_nextRetry.remove(path);
        removeUploaded(*spooled);
    } else if (const std::optional<QString> reason = finalRefusal(end.status)) {
        m_nextRetry.remove(path);
        moveAside(path, spooled->shownName, *reason);
    } else if (worthRetrying(end.status)) {
        retryLater(path);
    } else {
        m_log.warning(u"upload of "_s + path + u" refused ("_s + QString::number(end.status) +
                      u"), it is tried again at the next start"_s);
    }
    // Sent last, when the file has already been deleted, moved or planned for a retry.
    emit uploadEnded(path, end.accepted);
}

void SpoolWatcher::removeUploaded(const Spooled& spooled) {
    const std::pair<QString, const RegularFile*> files[] = {{spooled.path, spooled.pdf.get()},
                                                            {optionsPath(spooled.path), spooled.options.get()}};
    for (const auto& [file, opened] : files) {
        if (!opened) {
            continue;
        }
        // Only what was uploaded: a file put under the same name since is the next document.
        if (!opened->isStillAt(file)) {
            m_log.warning(u"uploaded, but "_s + file + u" was replaced meanwhile and is left"_s);
            continue;
        }
        QFile spooledFile(file);
        if (!spooledFile.remove()) {
            m_log.warning(u"uploaded, but cannot delete "_s + file + u": "_s + spooledFile.errorString());
        }
    }
}

void SpoolWatcher::retryLater(const QString& path) {
    const std::chrono::milliseconds pause = m_nextRetry.value(path, kFirstRetry);
    // Stores the pause for the failure after this one. With a first pause p the tries wait p, 2p,
    // 4p and so on, up to kLongestRetry; success or a final refusal resets this.
    m_nextRetry.insert(path, std::min<std::chrono::milliseconds>(pause * 2, kLongestRetry));
    m_log.info(u"upload of "_s + path + u" failed, next try in "_s + QString::number(pause.count() / 1000) + u" s"_s);
    m_app.clock.callAfter(pause, this, [this, path] {
        // Without a screen that watches, the next start takes it.
        if (isWatching() && QFileInfo(path).isFile()) {
            take(path, false);
        } else {
            // If the file turns up again later, its pauses start from kFirstRetry.
            m_nextRetry.remove(path);
        }
    });
}

void SpoolWatcher::refuseForItsOptions(const QString& path, const QString& reason) {
    m_inFlight.remove(path);
    m_nextRetry.remove(path);
    moveAside(path, QFileInfo(path).fileName(), reason);
}

void SpoolWatcher::moveAside(const QString& path, const QString& shownName, const QString& reason) {
    QString why;
    const std::optional<QString> target = moveIntoRefusedFolder(path, why);
    if (!target) {
        m_log.warning(u"upload of "_s + path + u" refused for good ("_s + reason + u"), and "_s + why +
                      u"; it stays until the next start"_s);
        return;
    }
    m_log.warning(u"upload of "_s + path + u" refused for good ("_s + reason + u"), moved to "_s + *target);
    if (auto* notifier = m_app.plugins.find<Notifier>()) {
        // The reason stays German in the log line above; the notice is in the language of the screens.
        notifier->notify(tr("Druckjob abgelehnt"),
                         tr("\"%1\" wurde nicht angenommen: %2 Die Datei liegt jetzt im Ordner \"abgelehnt\".")
                             .arg(shownName, tr(reason.toUtf8().constData())));
    }
}

void SpoolWatcher::notifyAdded(const QString& name) {
    if (m_app.platform != TargetPlatform::Linux && m_app.platform != TargetPlatform::MacOs) {
        return;
    }
    // Without a notifier the upload goes on silently.
    if (auto* notifier = m_app.plugins.find<Notifier>()) {
        notifier->notify(tr("Neuer Druckjob"), tr("\"%1\" wird hochgeladen").arg(name));
    }
}

} // namespace quirevo
