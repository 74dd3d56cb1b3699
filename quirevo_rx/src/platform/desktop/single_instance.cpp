#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kMagicFiles = 0x4f515331; // "OQS1": files only, from earlier versions
constexpr quint32 kMagic = 0x4f515332;      // "OQS2": files and activation tokens
constexpr char kAnswer = 'k';
// A list of paths; anything larger is not a hand-over.
constexpr qint64 kMaxMessage = 1024 * 1024;
// How long a running program may take to say nothing at all.
constexpr int kSilenceMs = 10000;

// The other end of the socket must be this user: the folder is private, and this says it again.
bool peerIsThisUser(const QLocalSocket& socket) {
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return false;
    }
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// A local socket's address is a short fixed field; a deeper folder cannot hold one.
bool fitsASocketAddress(const QString& path) {
#ifdef Q_OS_LINUX
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QString folder, const QString& key, std::chrono::milliseconds patience)
    : m_folder(std::move(folder))
    , m_socketPath(QDir(m_folder).filePath(u"orbel-quirevo-"_s + key + u".socket"_s))
    , m_lock(QDir(m_folder).filePath(u"orbel-quirevo-"_s + key + u".lock"_s))
    , m_patienceMs(static_cast<int>(patience.count())) {
    // Stale only when its program is gone, never by age: a program runs for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::keyOf(const QString& dataDir) {
    const QString folder = dataDir.isEmpty() ? u"default"_s : QDir::cleanPath(QDir(dataDir).absolutePath());
    return QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

std::optional<SingleInstance::Role> SingleInstance::takeLock() {
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        m_error = u"no runtime folder for the lock of a running program"_s;
        return Role::Alone;
    }
    if (!fitsASocketAddress(m_socketPath)) {
        m_error = u"the runtime folder's path is too long for the socket of a running program"_s;
        return Role::Alone;
    }
    if (m_lock.tryLock(0)) {
        return Role::First;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        m_error = u"the lock file %1 cannot be made"_s.arg(QDir(m_folder).filePath(u"orbel-quirevo-*.lock"_s));
        return Role::Alone;
    }
    return std::nullopt;
}

SingleInstance::Role SingleInstance::claimUnlessRunning() {
    return takeLock().value_or(Role::Running);
}

SingleInstance::Role SingleInstance::claim(const QStringList& files, const ActivationTokens& tokens) {
    if (const std::optional<Role> role = takeLock()) {
        return *role;
    }
    const Sent sent = handOver(files, tokens);
    if (sent == Sent::Taken) {
        return Role::HandedOver;
    }
    qint64 pid = 0;
    QString host;
    QString program;
    m_lock.getLockInfo(&pid, &host, &program);
    if (sent == Sent::Unconfirmed) {
        m_error =
            u"the files were handed to the program already running (process %1), which has not confirmed "
            u"them yet: it takes them as soon as it runs on. Starting again would hand them over twice"_s.arg(pid);
        return Role::Unconfirmed;
    }
    m_error = u"the program already running (process %1) does not answer: %2"_s.arg(pid).arg(m_error);
    return Role::Unanswered;
}

// A long list goes in parts, each well below what the running program takes in one message.
SingleInstance::Sent SingleInstance::handOver(const QStringList& files, const ActivationTokens& tokens) {
    constexpr qint64 kPartBytes = kMaxMessage / 4;
    QStringList part;
    qint64 partBytes = 0;
    bool first = true;
    for (qsizetype i = 0; i <= files.size(); ++i) {
        const qint64 next = i < files.size() ? 2 * files[i].size() + 4 : 0;
        if (i == files.size() || (!part.isEmpty() && partBytes + next > kPartBytes)) {
            // The tokens go with the first part: that one brings the window forward.
            const Sent sent = handOverPart(part, first ? tokens : ActivationTokens{});
            if (sent != Sent::Taken) {
                return sent;
            }
            first = false;
            part.clear();
            partBytes = 0;
        }
        if (i < files.size()) {
            part.append(files[i]);
            partBytes += next;
        }
    }
    return Sent::Taken;
}

SingleInstance::Sent SingleInstance::handOverPart(const QStringList& files, const ActivationTokens& tokens) {
    QLocalSocket socket;
    // The running program may still be starting: it holds the lock before it listens.
    const QDeadlineTimer deadline(m_patienceMs);
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(std::min(500, m_patienceMs))) {
            break;
        }
        if (deadline.hasExpired()) {
            m_error = socket.errorString();
            return Sent::Failed;
        }
        QThread::msleep(50);
    }
    if (!peerIsThisUser(socket)) {
        m_error = u"the socket belongs to another user"_s;
        return Sent::Failed;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << files << tokens.xdgActivationToken << tokens.desktopStartupId;
    socket.write(message);
    if (!socket.waitForBytesWritten(m_patienceMs) && socket.bytesToWrite() > 0) {
        m_error = socket.errorString();
        return Sent::Failed;
    }
    if (!socket.waitForReadyRead(m_patienceMs)) {
        // The whole message is in the socket: a program that is only stopped reads it later.
        return socket.state() == QLocalSocket::ConnectedState ? Sent::Unconfirmed : Sent::Failed;
    }
    if (socket.read(1) != QByteArray(1, kAnswer)) {
        m_error = u"no answer"_s;
        return Sent::Failed;
    }
    return Sent::Taken;
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left there is one of a program that ended without removing it.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        m_server.reset();
        // Without a socket the lock would only make later starts wait for an answer: they run too.
        m_lock.unlock();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            take(socket);
        }
    });
    return true;
}

void SingleInstance::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A start that connects and then says nothing is not waited for.
    QTimer::singleShot(kSilenceMs, socket, [socket] { socket->abort(); });
    auto read = [this, socket] {
        if (socket->bytesAvailable() > kMaxMessage) {
            socket->abort();
            return;
        }
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_6_0);
        in.startTransaction();
        quint32 magic = 0;
        QStringList files;
        ActivationTokens tokens;
        in >> magic;
        if (magic == kMagic || magic == kMagicFiles) {
            in >> files;
        }
        if (magic == kMagic) {
            in >> tokens.xdgActivationToken >> tokens.desktopStartupId;
        }
        if (!in.commitTransaction()) {
            return; // more to come
        }
        if (magic != kMagic && magic != kMagicFiles) {
            socket->abort();
            return;
        }
        socket->write(&kAnswer, 1);
        socket->disconnectFromServer();
        emit filesReceived(files, tokens);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable() > 0) {
        read();
    }
}

} // namespace quirevo
