#include "spool_folder.h"

#include <QFile>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

QString describe(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<LocalUser> localUser(const QString& name) {
    // The name becomes a single path component, so "..", "a/b" and hidden names are turned away
    // before the lookup.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(QChar(0))) {
        return std::nullopt;
    }
    const passwd* entry = ::getpwnam(QFile::encodeName(name).constData());
    if (!entry) {
        return std::nullopt;
    }
    // getpwnam returns storage that a later lookup may overwrite, so the fields are copied out
    // here.
    return LocalUser{QFile::decodeName(entry->pw_name), entry->pw_uid, entry->pw_gid};
}

Refusal writeRefusal(int error, const QString& folder) {
    if (error == ENOSPC || error == EDQUOT) {
        return {BackendStatus::Stop, u"the spool folder "_s + folder + u" is full"_s};
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        return {BackendStatus::Stop, u"no permission to write into the spool folder "_s + folder};
    }
    return {BackendStatus::Stop, u"cannot write into the spool folder "_s + folder + u": "_s + describe(error)};
}

Refusal userFolderRefusal(int error, const QString& folder) {
    switch (error) {
    case ENOSPC:
        return {BackendStatus::Stop, u"the spool folder "_s + folder + u" is full"_s};
    case EROFS:
        return {BackendStatus::Stop, u"the spool folder "_s + folder + u" is on a read-only file system"_s};
    case EDQUOT:
        return {BackendStatus::Cancel, u"the folder "_s + folder + u" is over its user's disk quota"_s};
    case EACCES:
    case EPERM:
        return {BackendStatus::Cancel, u"no permission to write into the folder "_s + folder};
    case ENOENT:
        return {BackendStatus::Cancel, u"a file of the job was removed from the folder "_s + folder + u" meanwhile"_s};
    default:
        return {BackendStatus::Cancel, u"cannot write into the folder "_s + folder + u": "_s + describe(error)};
    }
}

std::optional<Refusal> checkSpoolFolder(int folderFd, const QString& folder) {
    struct stat info {};
    if (::fstat(folderFd, &info) != 0) {
        return Refusal{BackendStatus::Stop, u"cannot look at the spool folder "_s + folder + u": "_s + describe(errno)};
    }
    // Only the group and other write bits count: 0755 & 0022 is 0 and passes, 0775 leaves 0020 and
    // is refused.
    if ((info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Refusal{BackendStatus::Stop, u"the spool folder "_s + folder +
                                                u" may be changed by others than its owner: make it root's, "
                                                u"mode 0755 (scripts/install-printer does)"_s};
    }
    return std::nullopt;
}

std::variant<FileDescriptor, Refusal> openUserFolder(int spoolFd, const QString& spoolFolder, const LocalUser& user) {
    const QByteArray name = QFile::encodeName(user.name);
    const QString path = spoolFolder + u'/' + user.name;
    if (::mkdirat(spoolFd, name.constData(), kUserFolderMode) != 0 && errno != EEXIST) {
        return writeRefusal(errno, spoolFolder);
    }
    FileDescriptor folder(::openat(spoolFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ELOOP || errno == ENOTDIR) {
            return Refusal{BackendStatus::Cancel,
                           u"the spool folder "_s + path + u" is a link or a file, not a folder"_s};
        }
        return writeRefusal(errno, path);
    }
    struct stat info {};
    struct stat spoolInfo {};
    if (::fstat(folder.get(), &info) != 0 || ::fstat(spoolFd, &spoolInfo) != 0) {
        return writeRefusal(errno, path);
    }
    // A file system of the user's mounted there (FUSE lets them) could hold a write for ever.
    if (info.st_dev != spoolInfo.st_dev) {
        return Refusal{BackendStatus::Cancel,
                       u"the spool folder "_s + path + u" is another file system mounted there, not a folder"_s};
    }
    if (info.st_uid != user.uid) {
        if (info.st_uid != 0) {
            return Refusal{BackendStatus::Cancel, u"the spool folder "_s + path + u" belongs to another user"_s};
        }
        if (::fchown(folder.get(), user.uid, user.gid) != 0) {
            return writeRefusal(errno, path);
        }
    }
    // The user may have opened it up; their jobs stay theirs alone.
    if ((info.st_mode & 07777) != kUserFolderMode && ::fchmod(folder.get(), kUserFolderMode) != 0) {
        return writeRefusal(errno, path);
    }
    return folder;
}

} // namespace quirevo::spool
