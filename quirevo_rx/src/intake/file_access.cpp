/*
 * Finds the reason for a file operation that would fail or has failed, worded for the log.
 * whyNotDeletable is asked beforehand and looks mainly at the folder, while whyNotReadable is
 * asked after a failed read and narrows the cause down. Both look at the path afresh, so the
 * answer describes the file at the moment of the call.
 */
#include "file_access.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString ownerAndMode(const QFileInfo& file) {
    QString text = u"owner "_s + file.owner() + u", group "_s + file.group();
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(file.filePath()).constData(), &info) == 0) {
        // Permission bits in octal with set-id and sticky bits, padded to four digits: 640 becomes
        // "0640". When lstat fails, the mode is left out.
        text += u", mode "_s + QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0');
    }
#endif
    return text;
}

bool readable(const QFileInfo& file) {
#ifdef Q_OS_UNIX
    // AT_EACCESS tests the effective user, as opening a file does; without it the real user would
    // be tested.
    return ::faccessat(AT_FDCWD, QFile::encodeName(file.filePath()).constData(), R_OK, AT_EACCESS) == 0;
#else
    return file.isReadable();
#endif
}

} // namespace

std::optional<QString> whyNotDeletable(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
#ifdef Q_OS_UNIX
    const QByteArray folderName = QFile::encodeName(folder);
    // The effective user decides, as it does for the deletion itself.
    if (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        return u"no write permission on the folder "_s + folder;
    }
    struct stat folderInfo {};
    struct stat fileInfo {};
    // In a sticky folder such as /tmp, write permission on the folder is not enough. lstat looks
    // at the entry itself, because deleting a link removes the link and not its target.
    if (::stat(folderName.constData(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
        ::lstat(QFile::encodeName(path).constData(), &fileInfo) == 0) {
        const uid_t me = ::geteuid();
        // Root, the file's owner and the folder's owner may delete here; anyone else may not.
        if (me != 0 && fileInfo.st_uid != me && folderInfo.st_uid != me) {
            return u"the folder lets only a file's owner delete it, and the file belongs to "_s + file.owner();
        }
    }
    return std::nullopt;
#else
    if (!QFileInfo(folder).isWritable()) {
        return u"no write permission on the folder "_s + folder;
    }
    return std::nullopt;
#endif
}

QString whyNotReadable(const QString& path) {
    const QFileInfo file(path);
    // exists() follows links and is false for a dangling one. The second test keeps such a link
    // from being reported as gone.
    if (!file.exists() && !file.isSymLink()) {
        return u"it is gone"_s;
    }
    if (file.isSymLink() || !file.isFile()) {
        return u"not a regular file"_s;
    }
    if (!readable(file)) {
        return u"no read permission ("_s + ownerAndMode(file) + u')';
    }
    return u"a read error"_s;
}

} // namespace quirevo
