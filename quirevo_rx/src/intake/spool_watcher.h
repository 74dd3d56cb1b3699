#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>

#include "common/logger.h"
#include "spool_options.h"

class QFileSystemWatcher;

namespace quirevo {

struct AppScope;
class RegularFile;
class UploadBloc;
class UploadTracker;
struct UploadEnd;

// Watches the spool folder, where a print-to-file setup leaves PDFs (each with an optional
// options file beside it), and the folder of this user's own inside it, where the printer puts
// the user's jobs, and uploads every PDF that appears there. A PDF and its options file
// are deleted only once the service has accepted the upload. A refusal for the document itself
// (defective, too large, unknown format) moves both into a subfolder "abgelehnt", where nobody
// looks again; a failed exchange or a server error is tried again after a pause that grows, any
// other refusal at the next start.
//
// Only files of the desktop user are taken (the printer writes jobs as the user who printed them),
// decided on the opened file; a file this process may not read, or could not delete after its upload, is left alone
// with one warning until the next start.
//
// One watcher lives as long as the login session: screens come and go (a theme change rebuilds
// them), the uploads on their way stay, and a file is never taken twice.
class SpoolWatcher final : public QObject {
    Q_OBJECT

public:
    // The writer may still be closing a new file: it is taken once its size stayed the same this long.
    static constexpr std::chrono::milliseconds kSettleTime{200};
    static constexpr std::chrono::seconds kFirstRetry{5};
    static constexpr std::chrono::minutes kLongestRetry{5};
    static constexpr qint64 kMaxOptionsSize = 64 * 1024;

    SpoolWatcher(const AppScope& app, UploadBloc& uploads, QString folder, QObject* parent = nullptr);
    ~SpoolWatcher() override;

    // Watching for one more screen: the first creates the folder, takes the PDFs already there
    // and watches for new ones. False when the folder cannot be had (then nothing is watched).
    bool start();
    // One screen fewer; with the last one the watching stops. Uploads on their way still end.
    void stop();
    bool isWatching() const { return m_watcher != nullptr; }
    const QString& folder() const { return m_folder; }
    // The folder inside the spool folder into which the printer puts this user's jobs.
    QString userFolder() const;
    // Whether a file of this owner may be uploaded: only the desktop user's own.
    static bool isTrustedOwner(qint64 ownerId);

signals:
    // A PDF was handed to the uploads unit (`options` as sent).
    void uploadStarted(const QString& path);
    // The upload of a PDF ended; on success the PDF and its options file are gone.
    void uploadEnded(const QString& path, bool accepted);

private:
    struct Spooled;

    void onFolderChanged();
    void take(const QString& path, bool notify);
    void waitUntilSettled(const QString& path, qint64 lastSize, bool notify);
    void send(const QString& path, bool notify);
    std::optional<SpoolOptions> readOptions(const QString& path, std::shared_ptr<RegularFile>& file);
    void finish(const std::shared_ptr<Spooled>& spooled, const UploadEnd& end);
    void removeUploaded(const Spooled& spooled);
    void retryLater(const QString& path);
    // An options file that cannot be read or is damaged: the document goes aside with it.
    void refuseForItsOptions(const QString& path, const QString& reason);
    void moveAside(const QString& path, const QString& shownName, const QString& reason);
    void drop(const QString& path, const QString& warning);
    void notifyAdded(const QString& name);
    void watchUserFolder();
    QSet<QString> folderEntries() const;
    // A folder (not a link to one) of this process's user.
    static bool isOwnFolder(const QString& path);

    const AppScope& m_app;
    UploadBloc& m_uploads;
    UploadTracker* m_tracker = nullptr;
    QString m_folder;
    Logger m_log{QStringLiteral("SpoolWatcher")};
    QFileSystemWatcher* m_watcher = nullptr;
    int m_screens = 0;                                     // screens that asked for the watching
    QSet<QString> m_entries;                               // the folder's entries at the last look
    QSet<QString> m_inFlight;                              // PDFs being waited for, read or uploaded
    QHash<QString, std::chrono::milliseconds> m_nextRetry; // after a failed exchange
};

} // namespace quirevo
