/*
 * Opens a file once and answers questions about it from the open handle. open checks the kind and
 * records size, owner and identity, readAll then reads from the same handle, and isStillAt
 * compares the recorded identity with what the path names now. An object must come from open;
 * reading moves the file position, so readAll gives the full content only once.
 */
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quirevo {

RegularFile::RegularFile()
    : m_file(std::make_unique<QFile>()) {}

// Defined here because the header only declares QFile, and unique_ptr needs the complete type to
// destroy it.
RegularFile::RegularFile(RegularFile&&) noexcept = default;
RegularFile& RegularFile::operator=(RegularFile&&) noexcept = default;
RegularFile::~RegularFile() = default;

std::optional<RegularFile> RegularFile::open(const QString& path, Links links) {
    RegularFile opened;
    opened.m_path = path;
#ifdef Q_OS_UNIX
    // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    // With O_NOFOLLOW the open fails if the last path part is a link; links in the folders before
    // it are still followed. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | noFollow | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // fstat asks the descriptor, not the path, so the answer holds for the file that will be read.
    // Once QFile has opened it, QFile closes the descriptor.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !opened.m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    opened.m_size = info.st_size;
    opened.m_owner = info.st_uid;
    opened.m_device = info.st_dev;
    opened.m_inode = info.st_ino;
#else
    const QFileInfo info(path);
    if ((links == Links::refuse && info.isSymLink()) || !info.isFile()) {
        return std::nullopt;
    }
    opened.m_file->setFileName(path);
    if (!opened.m_file->open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    opened.m_size = opened.m_file->size();
#endif
    return opened;
}

bool RegularFile::isStillAt(const QString& path) const {
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat, so a link to the same file does not count. Device and inode together identify a file,
    // and the inode cannot be reused while the handle is open.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
#else
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
#endif
}

std::optional<QByteArray> RegularFile::readAll(qint64 maxSize) {
    if (m_size > maxSize) {
        return std::nullopt;
    }
    // What it held when opened, and whatever is still being written on, within the limit.
    QByteArray bytes = m_file->read(m_size + 1);
    // Asks for at most one byte beyond the limit: with maxSize 100 and 100 bytes read, one more is
    // requested, and if it comes, the file is refused below.
    while (bytes.size() <= maxSize && !m_file->atEnd()) {
        const QByteArray more = m_file->read(std::min<qint64>(1 << 20, maxSize + 1 - bytes.size()));
        if (more.isEmpty()) {
            break;
        }
        bytes += more;
    }
    // An empty read ends the loop both at the end of the file and on an error; only error() tells
    // them apart.
    if (bytes.size() > maxSize || m_file->error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    std::optional<RegularFile> file = RegularFile::open(path);
    return file ? file->readAll(maxSize) : std::nullopt;
}

} // namespace quirevo
