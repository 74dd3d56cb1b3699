/*
 * Walks from / to the spool folder one open descriptor at a time, so that checks and changes work
 * relative to a folder already held open instead of resolving the whole path again. Preparing and
 * removing share that walk: both split the path, open the parent of the last part, then handle the
 * last part by its bare name. Only preparing makes what is missing. Problems travel upwards as
 * finished sentences and end in a SetupResult whose ok is false.
 */
#include "spool_setup.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <variant>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_descriptor.h"

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

// O_NOFOLLOW guards only the last component of a path, which is enough because openat is given a
// single name at each step.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString describe(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

SetupResult refused(const QString& message) {
    return SetupResult{false, {message}};
}

// Why `name` in the open folder `parentFd` could not be opened as a folder.
QString notAFolder(int parentFd, const QByteArray& name, const QString& path, int error) {
    struct stat info {};
    // The error number alone need not tell a link from a plain file, so the entry is looked at
    // again, just to word the message. `error` is passed in because this call may overwrite errno.
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) {
            return path + u" is a symbolic link: give a path without links"_s;
        }
        if (!S_ISDIR(info.st_mode)) {
            return path + u" is not a folder"_s;
        }
    }
    return u"cannot open "_s + path + u": "_s + describe(error);
}

std::optional<QString> changeableByOthers(int folderFd, const QString& path) {
    struct stat info {};
    if (::fstat(folderFd, &info) != 0) {
        return u"cannot look at "_s + path + u": "_s + describe(errno);
    }
    // Mode 0755 passes; 0775 does not, and neither does a sticky 1777, since the write bits alone
    // decide. A folder that cannot be examined counts as a problem too, which also catches a
    // failed open of "/".
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + u" may be changed by others than root: the spool folder must lie in folders that only root "
                      u"may change"_s;
    }
    return std::nullopt;
}

QStringList partsOf(const QString& path) {
    // "/var/spool/x" gives var, spool, x. A relative path, a trailing or doubled slash and "/"
    // itself give an empty list, which callers must refuse before using last().
    if (!path.startsWith(u'/') || QDir::cleanPath(path) != path || path == u"/"_s) {
        return {};
    }
    return path.mid(1).split(u'/');
}

// Opens the folder that holds `parts`' last one, from "/" down, each folder checked before the
// next is opened in it; missing ones are made when `makeMissing`, otherwise an invalid
// descriptor says that one is missing.
std::variant<FileDescriptor, QString> openParent(const QStringList& parts, bool makeMissing) {
    FileDescriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString walked;
    // Stops before the last part, which is left to the caller: for var, spool, x it opens var and
    // spool. With a single part the loop does not run and "/" is the parent.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        // The check comes before the step down: whoever can write here could replace the next
        // folder after it was opened.
        if (const std::optional<QString> problem =
                changeableByOthers(current.get(), walked.isEmpty() ? u"/"_s : walked)) {
            return *problem;
        }
        walked += u'/' + parts[i];
        const QByteArray name = QFile::encodeName(parts[i]);
        FileDescriptor next(::openat(current.get(), name.constData(), kOpenFolder));
        if (!next.valid() && errno == ENOENT) {
            if (!makeMissing) {
                return FileDescriptor();
            }
            const bool made = ::mkdirat(current.get(), name.constData(), kSpoolFolderMode) == 0;
            // EEXIST means that another process made it in the meantime. It is then opened and
            // checked like a folder that was there from the start, and its mode is left alone.
            if (!made && errno != EEXIST) {
                return u"cannot make "_s + walked + u": "_s + describe(errno);
            }
            next = FileDescriptor(::openat(current.get(), name.constData(), kOpenFolder));
            // Whatever the umask: users pass through on the way to their folders.
            if (made && next.valid()) {
                ::fchmod(next.get(), kSpoolFolderMode);
            }
        }
        if (!next.valid()) {
            return notAFolder(current.get(), name, walked, errno);
        }
        current = std::move(next);
    }
    // The loop checks a folder only before leaving it, so the last one reached is still unchecked,
    // and it is the one in which the spool folder is made or removed.
    if (const std::optional<QString> problem = changeableByOthers(current.get(), walked.isEmpty() ? u"/"_s : walked)) {
        return *problem;
    }
    return current;
}

QString groupName(gid_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry ? QFile::decodeName(entry->gr_name) : QString::number(gid);
}
QString userName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? QFile::decodeName(entry->pw_name) : QString::number(uid);
}

// The names in an open folder, with what they are.
template <typename Visit>
bool forEachEntry(int folderFd, Visit visit) {
    // closedir() closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. The two share one read position: a second pass over the same folderFd would start
    // where the first ended.
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) {
            ::close(copy);
        }
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            visit(name, info);
        }
    }
    ::closedir(dir);
    return true;
}

} // namespace

SetupResult prepareSpoolFolder(const QString& path, gid_t group, const std::optional<LocalUser>& user) {
    const QStringList parts = partsOf(path);
    if (parts.isEmpty()) {
        return refused(u"the spool folder must be an absolute path without . or ..: "_s + path);
    }
    std::variant<FileDescriptor, QString> parent = openParent(parts, true);
    if (const QString* problem = std::get_if<QString>(&parent)) {
        return refused(*problem);
    }
    // A borrowed number: `parent` owns the descriptor and must stay alive as long as this is used.
    const int parentFd = std::get<FileDescriptor>(parent).get();
    const QByteArray name = QFile::encodeName(parts.last());

    // Made closed; it is opened up only once it is the printer's.
    const bool made = ::mkdirat(parentFd, name.constData(), 0700) == 0;
    // An existing entry is no error yet; whether it may be taken is decided below from its group.
    if (!made && errno != EEXIST) {
        return refused(u"cannot make "_s + path + u": "_s + describe(errno));
    }
    const FileDescriptor folder(::openat(parentFd, name.constData(), kOpenFolder));
    if (!folder.valid()) {
        return refused(notAFolder(parentFd, name, path, errno));
    }
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) {
        return refused(u"cannot look at "_s + path + u": "_s + describe(errno));
    }
    // The group alone marks a folder as the printer's, so one with the right group but another
    // owner is taken over. A folder just made still has its maker's group, hence the exception.
    if (!made && info.st_gid != group) {
        return refused(path + u" is not the printer's (it is "_s + userName(info.st_uid) + u":"_s +
                       groupName(info.st_gid) + u"): give a new folder, which is then made"_s);
    }
    // Owner and group come first, so a new folder stays at 0700 until they are right. If that
    // fails, the mode is not touched.
    if (::fchown(folder.get(), 0, group) != 0 || ::fchmod(folder.get(), kSpoolFolderMode) != 0) {
        // Saved because the removal below may overwrite errno before the message is put together.
        const int error = errno;
        if (made) {
            ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR); // not left behind as nobody's folder
        }
        return refused(u"cannot hand "_s + path + u" to root and the group "_s + groupName(group) + u": "_s +
                       describe(error));
    }
    SetupResult result{true,
                       {u"spool folder "_s + path + u": owner root, group "_s + groupName(group) + u", mode 0755"_s}};

    int loose = 0;
    // Adds 1 for each regular file directly in the folder; users' folders are not entered. The
    // count leads only to a notice and leaves ok as it is.
    forEachEntry(folder.get(), [&](const QByteArray&, const struct stat& entry) { loose += S_ISREG(entry.st_mode); });
    if (loose > 0) {
        result.messages << u"files from an earlier setup are still in "_s + path + u" ("_s + QString::number(loose) +
                               u"), where no program takes them from: print them again and delete them"_s;
    }
    if (user) {
        // Comes last because the spool folder must already have its final owner and mode. A
        // refusal here undoes nothing: the first message stays and tells what was done.
        std::variant<FileDescriptor, Refusal> own = openUserFolder(folder.get(), path, *user);
        if (const Refusal* refusal = std::get_if<Refusal>(&own)) {
            result.ok = false;
            result.messages << refusal->message;
            return result;
        }
        result.messages << u"folder of "_s + user->name + u": "_s + path + u'/' + user->name + u", owner "_s +
                               user->name + u", mode 0700"_s;
    }
    return result;
}

SetupResult removeSpoolFolder(const QString& path, gid_t group) {
    const QStringList parts = partsOf(path);
    if (parts.isEmpty()) {
        return refused(u"not a spool folder: "_s + path);
    }
    std::variant<FileDescriptor, QString> parent = openParent(parts, false);
    if (const QString* problem = std::get_if<QString>(&parent)) {
        return refused(*problem + u"; "_s + path + u" is left as it is"_s);
    }
    const int parentFd = std::get<FileDescriptor>(parent).get();
    const QByteArray name = QFile::encodeName(parts.last());
    // An invalid parent means that a folder on the way is missing, so there is nothing to open.
    const FileDescriptor folder(parentFd >= 0 ? ::openat(parentFd, name.constData(), kOpenFolder) : -1);
    if (!folder.valid()) {
        // The parent is tested first, since errno says nothing when openat was not called. A
        // missing folder counts as success, so removal can be repeated.
        if (parentFd < 0 || errno == ENOENT) {
            return SetupResult{true, {u"no spool folder "_s + path}};
        }
        return refused(notAFolder(parentFd, name, path, errno) + u"; it is left as it is"_s);
    }
    struct stat info {};
    // A folder that cannot be examined is treated as somebody else's.
    if (::fstat(folder.get(), &info) != 0 || info.st_gid != group) {
        return refused(path + u" is not the printer's; it is left as it is"_s);
    }
    int left = 0;
    // AT_REMOVEDIR takes only empty folders, so the attempt is itself the test for documents. With
    // three empty folders, one holding a PDF and one loose file, three go and `left` is 2.
    const bool listed = forEachEntry(folder.get(), [&](const QByteArray& entry, const struct stat& entryInfo) {
        // A user's folder goes once it is empty.
        if (!S_ISDIR(entryInfo.st_mode) || ::unlinkat(folder.get(), entry.constData(), AT_REMOVEDIR) != 0) {
            ++left;
        }
    });
    if (!listed) {
        return refused(u"cannot look into "_s + path + u": "_s + describe(errno) + u"; it is left as it is"_s);
    }
    // Keeping documents is a normal outcome and reported as success; the empty users' folders are
    // gone by then.
    if (left > 0) {
        return SetupResult{true,
                           {u"kept the spool folder "_s + path + u": documents not yet uploaded are still in it"_s}};
    }
    // Fails on a folder that is not empty, so a document arriving after the count is kept and the
    // removal is reported as refused.
    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0) {
        return refused(u"cannot remove "_s + path + u": "_s + describe(errno));
    }
    return SetupResult{true, {u"removed the empty spool folder "_s + path}};
}

} // namespace quirevo::spool
