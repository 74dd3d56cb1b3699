#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>

#include "common/logger.h"

class QFileSystemWatcher;

namespace quirevo {

struct AppScope;
class UploadBloc;
class UploadTracker;
struct SpoolOptions;

// Watches the spool folder, where a print-to-file setup leaves PDFs (each with an optional
// options file beside it), and uploads every PDF that appears there. A PDF and its options file
// are deleted only once the service has accepted the upload; a refused upload is tried again
// after a pause that grows, and at the next start. Files of a print queue belong to another
// user: one this process may not read, or could not delete after its upload, is left alone with
// one warning until the next start.
class SpoolWatcher final : public QObject {
    Q_OBJECT

public:
    // The writer may still be closing a new file: it is taken once its size stayed the same this long.
    static constexpr std::chrono::milliseconds kSettleTime{200};
    static constexpr std::chrono::seconds kFirstRetry{5};
    static constexpr std::chrono::minutes kLongestRetry{5};
    static constexpr qint64 kMaxOptionsSize = 64 * 1024;
    static constexpr qint64 kMaxDocumentSize = qint64(2) * 1024 * 1024 * 1024;

    SpoolWatcher(const AppScope& app, UploadBloc& uploads, QString folder, QObject* parent = nullptr);
    ~SpoolWatcher() override;

    // Creates the folder, takes the PDFs already there and watches for new ones; false when the
    // folder cannot be had (then nothing is watched).
    bool start();
    const QString& folder() const { return m_folder; }

signals:
    // A PDF was handed to the uploads unit (`options` as sent).
    void uploadStarted(const QString& path);
    // The upload of a PDF ended; on success the PDF and its options file are gone.
    void uploadEnded(const QString& path, bool accepted);

private:
    void onFolderChanged();
    void take(const QString& path, bool notify);
    void waitUntilSettled(const QString& path, qint64 lastSize, bool notify);
    void send(const QString& path, bool notify);
    void finish(const QString& path, bool accepted);
    void notifyAdded(const QString& name);
    QSet<QString> folderEntries() const;

    const AppScope& m_app;
    UploadBloc& m_uploads;
    UploadTracker* m_tracker = nullptr;
    QString m_folder;
    Logger m_log{QStringLiteral("SpoolWatcher")};
    QFileSystemWatcher* m_watcher = nullptr;
    QSet<QString> m_entries;                               // the folder's entries at the last look
    QSet<QString> m_inFlight;                              // PDFs being waited for, read or uploaded
    QHash<QString, std::chrono::milliseconds> m_nextRetry; // after a refused upload
};

} // namespace quirevo
