#include "shared_documents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

const QString kRunPrefix = u"run-"_s;
const QString kLockName = u".lock"_s;
constexpr int kAttempts = 3;

QString cleaned(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

#ifdef Q_OS_UNIX
// Only this user may add, remove or rename entries in the folder.
bool onlyUserChanges(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// `path` itself is a folder (not a link to one) of this user's that nobody else may enter; one
// of theirs that was opened up is closed again.
bool isPrivateFolder(const QString& path) {
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    struct stat info {};
    const bool own = ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                     ((info.st_mode & 077) == 0 || ::fchmod(folder, 0700) == 0);
    ::close(folder);
    return own;
}

bool makePrivateFolder(const QString& path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent) || !onlyUserChanges(parent)) {
        return false;
    }
    // mkdir never follows a link in the last place; what is there already is checked as it is.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return isPrivateFolder(path);
}

std::optional<QString> makeRunFolder(const QString& base) {
    QByteArray pattern = QFile::encodeName(base + u'/' + kRunPrefix + u"XXXXXX"_s);
    if (::mkdtemp(pattern.data()) == nullptr) { // mode 0700
        return std::nullopt;
    }
    return QFile::decodeName(pattern);
}

// A run's hold on its folder: a lock on a file in it, which the system gives back when the
// program ends, however it ends.
class RunLock final {
public:
    Q_DISABLE_COPY_MOVE(RunLock)

    explicit RunLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(QDir(folder).filePath(kLockName)).constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RunLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};
#else
bool isPrivateFolder(const QString& path) {
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
}

bool makePrivateFolder(const QString& path) {
    return QDir().mkpath(path) && isPrivateFolder(path);
}

std::optional<QString> makeRunFolder(const QString& base) {
    for (int i = 0; i < 100; ++i) {
        const QString name =
            kRunPrefix + QString::number(QCoreApplication::applicationPid()) + u'-' + QString::number(i);
        if (QDir(base).mkdir(name)) {
            return QDir(base).filePath(name);
        }
    }
    return std::nullopt;
}

class RunLock final {
public:
    Q_DISABLE_COPY_MOVE(RunLock)

    explicit RunLock(const QString& folder)
        : m_lock(QDir(folder).filePath(kLockName)) {
        m_lock.setStaleLockTime(0);
        m_held = m_lock.tryLock(0);
    }

    bool held() const { return m_held; }

private:
    QLockFile m_lock;
    bool m_held = false;
};
#endif

// This run's folders, by the base they are in; removed when the run ends.
class RunFolders final {
public:
    ~RunFolders() {
        for (auto& [base, run] : m_runs) {
            run.lock.reset();
            QDir(run.folder).removeRecursively();
        }
    }

    std::optional<QString> in(const QString& base) {
        QMutexLocker locked(&m_mutex);
        if (const auto found = m_runs.find(base); found != m_runs.end()) {
            if (isPrivateFolder(found->second.folder)) {
                return found->second.folder;
            }
            m_runs.erase(found); // removed while the program ran: made again
        }
        if (!makePrivateFolder(base)) {
            return std::nullopt;
        }
        // A later start that cleans up may see the folder before its lock: then it is made again.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const std::optional<QString> folder = makeRunFolder(base);
            if (!folder) {
                return std::nullopt;
            }
            auto lock = std::make_unique<RunLock>(*folder);
            if (lock->held()) {
                m_runs.emplace(base, Run{*folder, std::move(lock)});
                return folder;
            }
            QDir(*folder).removeRecursively();
        }
        return std::nullopt;
    }

private:
    struct Run {
        QString folder;
        std::unique_ptr<RunLock> lock;
    };

    QMutex m_mutex;
    std::map<QString, Run> m_runs;
};

RunFolders& runFolders() {
    static RunFolders folders;
    return folders;
}

} // namespace

std::optional<QString> sharedDocumentsFolder(const QString& base) {
    if (base.isEmpty()) {
        return std::nullopt;
    }
    return runFolders().in(cleaned(base));
}

void removeEndedRunsSharedDocuments(const QString& base) {
    if (base.isEmpty() || !isPrivateFolder(cleaned(base))) {
        return;
    }
    const QDir folder(cleaned(base));
    // Links are neither followed nor removed: only a run's own folders are.
    const QFileInfoList runs =
        folder.entryInfoList({kRunPrefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& run : runs) {
        // A running program, this one included, holds its folder's lock.
        if (RunLock(run.absoluteFilePath()).held()) {
            QDir(run.absoluteFilePath()).removeRecursively();
        }
    }
}

} // namespace quirevo
