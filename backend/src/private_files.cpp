/*
 * Creates files and folders that only the service's user can open, and tightens the modes of
 * existing ones. Writing and creating share a helper that sets the mode on the open descriptor,
 * while the closing functions look at a path with lstat and change its mode only if it differs.
 * Failed writes and mode changes throw std::system_error built from errno, except in the recursive
 * pass, which carries on.
 */
#include "private_files.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quirevo::backend::private_files {

namespace {

constexpr mode_t kFolder = 0700;
constexpr mode_t kFile = 0600;

// Reads errno, so a caller that cleans up first must save it and put it back, as close may change
// it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Opens for writing with mode 0600 from the start, so no other user can open it in between.
int openPrivate(const std::filesystem::path& file, int flags) {
    // O_NOFOLLOW fails the open if the last path component is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs the process starts.
    const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFile);
    // An older file keeps its mode when opened; the umask may have taken more than asked.
    if (fd < 0 || fchmod(fd, kFile) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        errno = error;
        fail("cannot write", file);
    }
    return fd;
}

} // namespace

void ensureFolder(const std::filesystem::path& dir) {
    struct stat info {};
    // lstat does not follow links, so a link to a folder is refused as well.
    if (lstat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            fail("not a folder:", dir);
        }
        if ((info.st_mode & S_ISVTX) != 0) {
            errno = EPERM;
            fail("a shared folder cannot hold private data:", dir);
        }
        // The mask covers the setuid, setgid and sticky bits too, so 02700 is also reset to 0700.
        if ((info.st_mode & 07777) != kFolder && chmod(dir.c_str(), kFolder) != 0) {
            fail("cannot close", dir);
        }
        return;
    }
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        // Parents the service creates hold nothing but this folder; existing ones stay as they are.
        if (!std::filesystem::exists(dir.parent_path())) {
            // For a/b/c with only a there, this creates b first and then c.
            ensureFolder(dir.parent_path());
        }
    }
    if (mkdir(dir.c_str(), kFolder) != 0 && errno != EEXIST) {
        fail("cannot create", dir);
    }
    // The umask may have removed bits from the mode given to mkdir.
    if (chmod(dir.c_str(), kFolder) != 0) {
        fail("cannot close", dir);
    }
}

void write(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = openPrivate(file, O_TRUNC);
    while (!bytes.empty()) {
        // A write may take only part: if 4 of 10 bytes go out, the next round sends the other 6.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            fail("cannot write", file);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) {
        fail("cannot write", file);
    }
}

void ensureFile(const std::filesystem::path& file) {
    ::close(openPrivate(file, 0));
}

void closeFile(const std::filesystem::path& file) {
    struct stat info {};
    if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != kFile &&
        chmod(file.c_str(), kFile) != 0) {
        fail("cannot close", file);
    }
}

void closeAll(const std::filesystem::path& dir) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat info {};
        if (lstat(it->path().c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
            continue;
        }
        const mode_t wanted = S_ISDIR(info.st_mode) ? kFolder : kFile;
        if ((info.st_mode & 07777) != wanted) {
            chmod(it->path().c_str(), wanted);
        }
    }
}

} // namespace quirevo::backend::private_files
