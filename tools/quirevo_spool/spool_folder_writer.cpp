#include "spool_folder_writer.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device_uri.h"
#include "file_descriptor.h"
#include "spool_folder.h"

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

// Where a PDF's header may start.
constexpr qsizetype kHeaderWindow = 1024;
constexpr int kNameAttempts = 5;

QString describe(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString sizeText(qint64 bytes) {
    return bytes % kMiB == 0 ? QString::number(bytes / kMiB) + u" MiB"_s : QString::number(bytes) + u" bytes"_s;
}

// A file in the folder that is removed again unless it was kept; when that fails, it is one of
// the `leftovers`.
class PendingFile {
public:
    PendingFile(int dirFd, QByteArray name, QList<QByteArray>& leftovers)
        : m_dirFd(dirFd)
        , m_name(std::move(name))
        , m_leftovers(leftovers) {}
    ~PendingFile() {
        if (!m_kept && ::unlinkat(m_dirFd, m_name.constData(), 0) != 0 && errno != ENOENT) {
            m_leftovers.append(m_name);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QByteArray& name() const { return m_name; }
    void rename(QByteArray name) { m_name = std::move(name); }
    void keep() { m_kept = true; }

private:
    int m_dirFd;
    QByteArray m_name;
    QList<QByteArray>& m_leftovers;
    bool m_kept = false;
};

// Moves `from` to `to` in the folder without ever replacing a file; 0 or the error.
int moveIntoPlace(int dirFd, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without that kind of rename: a hard link is just as atomic.
    if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) != 0) {
        return errno;
    }
    ::unlinkat(dirFd, from.constData(), 0);
    return 0;
}

int writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// Waits until `fd` has data or its end. The job's cancel signal (SIGTERM, blocked otherwise) gets
// through only during this wait, so that it cannot slip in between the check and the wait; false
// when a signal ended the wait.
bool waitForData(int fd) {
    sigset_t waitMask;
    pthread_sigmask(SIG_SETMASK, nullptr, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    pollfd request{fd, POLLIN, 0};
    return ::ppoll(&request, 1, nullptr, &waitMask) >= 0 || errno != EINTR;
}

// Writes `json` to the new file `name` and syncs it; 0 or the error. `created` tells whether the
// file was made, so that a refusal leaves alone a file that is not ours.
int writeOptionsFile(int dir, const QByteArray& name, const QByteArray& json, bool& created) {
    FileDescriptor out(
        ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out.valid()) {
        return errno;
    }
    created = true;
    ::fchmod(out.get(), kDocumentMode);
    if (const int error = writeAll(out.get(), json.constData(), json.size())) {
        return error;
    }
    if (::fsync(out.get()) != 0) {
        return errno;
    }
    return out.close();
}

QByteArray randomPart() {
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

} // namespace

SpoolFolderWriter::SpoolFolderWriter(int folderFd, QString folder, QString stem)
    : m_folderFd(folderFd)
    , m_folder(std::move(folder))
    , m_stem(std::move(stem)) {}

SpoolFolderWriter::Result SpoolFolderWriter::folderProblem(int error) const {
    const Refusal refusal = userFolderRefusal(error, m_folder);
    return Result{refusal.status, refusal.message, {}};
}

SpoolFolderWriter::Result SpoolFolderWriter::deliver(int documentFd, const QByteArray& optionsJson) {
    const int dir = m_folderFd;
    const QByteArray unique = QFile::encodeName(m_stem) + '-' + randomPart();
    // Neither temporary name ends in "pdf": the watcher takes only names that do.
    PendingFile pdf(dir, '.' + unique + ".part", m_leftovers);
    PendingFile options(dir, '.' + unique + ".options.part", m_leftovers);

    FileDescriptor out(
        ::openat(dir, pdf.name().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out.valid()) {
        pdf.keep(); // not ours: it was never made
        return folderProblem(errno);
    }
    if (std::optional<Result> refused = copyDocument(documentFd, out)) {
        return *refused;
    }
    bool created = false;
    if (const int error = writeOptionsFile(dir, options.name(), optionsJson, created)) {
        if (!created) {
            options.keep();
        }
        return folderProblem(error);
    }

    // The options file goes in first: the watcher takes the PDF the moment it appears.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = attempt == 0 ? unique : QFile::encodeName(m_stem) + '-' + randomPart();
        if (const int error = moveIntoPlace(dir, options.name(), name + ".pdf.options")) {
            if (error == EEXIST) {
                continue;
            }
            return folderProblem(error);
        }
        options.rename(name + ".pdf.options");
        if (const int error = moveIntoPlace(dir, pdf.name(), name + ".pdf")) {
            if (error == EEXIST) {
                // Taken by a document without options: back to a temporary name, try another.
                const QByteArray temporary = '.' + name + ".options.part";
                if (moveIntoPlace(dir, options.name(), temporary) != 0) {
                    return folderProblem(EEXIST);
                }
                options.rename(temporary);
                continue;
            }
            return folderProblem(error);
        }
        pdf.rename(name + ".pdf");
        pdf.keep();
        options.keep();
        ::fsync(dir);
        return Result{BackendStatus::Ok, {}, m_folder + u'/' + QFile::decodeName(name) + u".pdf"_s};
    }
    return Result{BackendStatus::Cancel, u"no free name in the folder "_s + m_folder, {}};
}

std::optional<SpoolFolderWriter::Result> SpoolFolderWriter::copyDocument(int documentFd, FileDescriptor& out) {
    QByteArray head;
    qint64 total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (true) {
        if (m_cancelled()) {
            return Result{BackendStatus::Failed, u"the job was cancelled"_s, {}};
        }
        if (!waitForData(documentFd)) {
            continue; // a signal came: cancelled?
        }
        const ssize_t got = ::read(documentFd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Result{BackendStatus::Failed, u"cannot read the document: "_s + describe(errno), {}};
        }
        if (got == 0) {
            break;
        }
        if (got > m_maxSize - total) {
            return Result{BackendStatus::Cancel,
                          u"the document is larger than "_s + sizeText(m_maxSize) +
                              u", the most the print service takes"_s,
                          {}};
        }
        if (head.size() < kHeaderWindow) {
            head += QByteArrayView(buffer.constData(), std::min<qsizetype>(got, kHeaderWindow - head.size()));
        }
        if (const int error = writeAll(out.get(), buffer.constData(), got)) {
            return folderProblem(error);
        }
        total += got;
    }
    if (total == 0) {
        return Result{BackendStatus::Cancel, u"the document is empty"_s, {}};
    }
    if (!head.contains("%PDF-")) {
        return Result{BackendStatus::Cancel, u"the document is not a PDF"_s, {}};
    }
    ::fchmod(out.get(), kDocumentMode);
    if (::fsync(out.get()) != 0) {
        return folderProblem(errno);
    }
    if (const int error = out.close()) {
        return folderProblem(error);
    }
    return std::nullopt;
}

void SpoolFolderWriter::removeLeftovers() {
    QList<QByteArray> stillThere;
    for (const QByteArray& name : std::as_const(m_leftovers)) {
        if (::unlinkat(m_folderFd, name.constData(), 0) != 0 && errno != ENOENT) {
            stillThere.append(name);
        }
    }
    m_leftovers = stillThere;
}

} // namespace quirevo::spool
