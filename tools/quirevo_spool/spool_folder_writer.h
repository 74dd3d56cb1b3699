#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

#include "backend_status.h"

namespace quirevo::spool {

class FileDescriptor;

// Puts one job into a user's spool folder: its options file first, then its PDF, each written under a
// temporary name that the folder's watcher ignores and moved to its final name in one step, so
// that the watcher never sees half a document or a document without its options. Whatever goes
// wrong, nothing half-written stays behind: what the writer cannot remove (its user closed the
// folder meanwhile) is left to removeLeftovers().
class SpoolFolderWriter {
public:
    struct Result {
        BackendStatus status = BackendStatus::Ok;
        QString message; // for the queue's state when the job could not be delivered
        QString pdfPath; // where the document went
    };

    // Writes into the open folder `folderFd` (`folder` names it in messages); `stem` starts the file
    // names (for example "job-12"), a random part makes them unique.
    SpoolFolderWriter(int folderFd, QString folder, QString stem);

    // A larger document is refused (the job is cancelled) as soon as it is seen to be larger.
    void setMaxSize(qint64 bytes) { m_maxSize = bytes; }

    // Stops a delivery in progress (the job was cancelled): asked before each read, and each time
    // SIGTERM ends the wait for more of the document. Block SIGTERM beforehand; the wait lets it in.
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Reads the document from `documentFd` to its end. A document that is not a PDF is refused.
    Result deliver(int documentFd, const QByteArray& optionsJson);

    // Removes the temporary files that a failed delivery could not remove; with root's rights again,
    // which a folder's mode does not stop.
    void removeLeftovers();
    const QList<QByteArray>& leftovers() const { return m_leftovers; }

private:
    Result folderProblem(int error) const;
    // Copies the document into `out` and closes it; why the job is refused, or none.
    std::optional<Result> copyDocument(int documentFd, FileDescriptor& out);

    int m_folderFd;
    QString m_folder;
    QString m_stem;
    qint64 m_maxSize = std::numeric_limits<qint64>::max();
    std::function<bool()> m_cancelled = [] { return false; };
    QList<QByteArray> m_leftovers;
};

} // namespace quirevo::spool
