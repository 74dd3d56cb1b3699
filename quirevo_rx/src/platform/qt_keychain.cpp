/*
 * Reads, writes and removes secrets in the system's credential store, each as a coroutine. An
 * operation first awaits requireReachable, then builds a job for the service name and key, awaits
 * its finished signal through run, and turns the job's error into a result or an exception.
 * KeychainUnavailable means there is no store to talk to; KeychainError means that a store
 * answered with a failure.
 */
#include "qt_keychain.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
// Qt counts Android and Apple systems as Unix too, so both are excluded here; the session bus is
// asked on the remaining Unix systems.
#define QUIREVO_KEYCHAIN_OVER_DBUS 1
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#endif

#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// The coroutine resumes from inside the job's own finished signal, so deleting the job directly
// could destroy the sender while it is still emitting.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    // The unique_ptr owns the job, and its error and data are read after it has finished, so it
    // must not delete itself.
    job->setAutoDelete(false);
    // Never let QtKeychain put the secret into a plain settings file behind our back.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> run(QKeychain::Job& job) {
    // The wait is set up before the job starts, so that a quick finish is not missed.
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
}

[[noreturn]] void throwFor(const QKeychain::Job& job) {
    const QString message = u"keychain: "_s + job.errorString();
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw KeychainUnavailable(message.toStdString());
    default:
        throw KeychainError(message.toStdString());
    }
}

#ifdef QUIREVO_KEYCHAIN_OVER_DBUS
QCoro::Task<QStringList> busNames(QDBusConnection bus, const QString& method) {
    const auto message = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, method);
    QDBusPendingReply<QStringList> reply = bus.asyncCall(message);
    auto* watcher = new QDBusPendingCallWatcher(reply);
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    watcher->deleteLater();
    // A failed call counts as an empty list; if both lists come back empty, requireReachable
    // reports the keychain as unavailable.
    co_return reply.isValid() ? reply.value() : QStringList{};
}
#endif

} // namespace

QtKeychain::QtKeychain()
    : m_service(u"Orbel Quirevo"_s) {}

// QtKeychain reports a missing Secret Service only as some generic D-Bus failure, so ask the bus
// first whether any credential store is running or can be started.
QCoro::Task<> QtKeychain::requireReachable() const {
#ifdef QUIREVO_KEYCHAIN_OVER_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        throw KeychainUnavailable("keychain: no D-Bus session bus");
    }
    static const QStringList stores = {u"org.freedesktop.secrets"_s, u"org.kde.kwalletd5"_s, u"org.kde.kwalletd6"_s};
    const QString running = u"ListNames"_s;
    const QString startable = u"ListActivatableNames"_s;
    QStringList names = co_await busNames(bus, running);
    names += co_await busNames(bus, startable);
    for (const QString& store : stores) {
        if (names.contains(store)) {
            co_return;
        }
    }
    throw KeychainUnavailable("keychain: no Secret Service or KWallet on the session bus");
#else
    // Keeps this a coroutine where there is no bus to ask, so callers can await it on every
    // system.
    co_return;
#endif
}

// The key is taken by value because the coroutine's copy must last across the waits, when the
// caller's string may be gone.
QCoro::Task<std::optional<QString>> QtKeychain::read(QString key) {
    co_await requireReachable();
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(*job);
    // A key that was never stored is a normal answer, kept apart from a failure.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throwFor(*job);
    }
    co_return job->textData();
}

QCoro::Task<> QtKeychain::write(QString key, QString secret) {
    co_await requireReachable();
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    co_await run(*job);
    if (job->error() != QKeychain::NoError) {
        throwFor(*job);
    }
}

QCoro::Task<> QtKeychain::remove(QString key) {
    co_await requireReachable();
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(*job);
    // Removing a key that does not exist counts as success, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throwFor(*job);
    }
}

} // namespace quirevo
