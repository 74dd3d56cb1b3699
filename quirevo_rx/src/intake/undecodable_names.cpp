#include "undecodable_names.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quirevo {

namespace {

bool isUtf8(const char* name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(QByteArrayView(name));
    return !decoder.hasError();
}

// Each byte that is not part of a valid UTF-8 sequence becomes "_".
std::string mended(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length > 0 && i + length <= name.size() && isUtf8(name.substr(i, length).c_str())) {
            out += name.substr(i, length);
            i += length;
        } else {
            out += '_';
            ++i;
        }
    }
    return out;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

int renameUndecodableNames(const QString& folder) {
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(dirFd)); // owns the descriptor from here on
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int renamed = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (isUtf8(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != getuid()) {
            continue; // only the user's own files, never through a link
        }
        const std::string target = mended(entry->d_name);
        // RENAME_NOREPLACE: a file that already has the name stays what it is.
        if (renameat2(dirFd, entry->d_name, dirFd, target.c_str(), RENAME_NOREPLACE) == 0) {
            ++renamed;
        }
    }
    return renamed;
}

} // namespace quirevo
