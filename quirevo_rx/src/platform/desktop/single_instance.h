#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/activation_tokens.h"

class QLocalServer;
class QLocalSocket;

namespace quirevo {

// One running program per user and data folder. The first start holds a lock file and listens on
// a local socket beside it, in the user's runtime folder; a later start hands its files to that
// program over the socket and ends, instead of opening a second window on the same database. With
// the files goes what the later start was given to bring a window forward, so the running one may.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,       // this start runs the program; call listen() once the event loop can run
        HandedOver,  // a running program took the files
        Unconfirmed, // the files went to a running program that has not answered yet (it may be stopped)
        Unanswered,  // a running program holds the lock but does not answer
        Alone,       // no lock could be taken (no runtime folder, or one too deep for a socket): run alone
        Running,     // claimUnlessRunning(): a program runs already, and was left alone
    };

    // folder: where the lock and the socket live; key: what tells programs apart (keyOf());
    // patience: how long a later start waits for the running program to answer.
    SingleInstance(QString folder, const QString& key, std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~SingleInstance() override;

    // Takes the lock, or hands the files and the start's tokens to the program that holds it.
    Role claim(const QStringList& files, const ActivationTokens& tokens = {});
    // Takes the lock as claim() does, but leaves a running program alone: for a start that has no
    // files to hand over and no window to bring forward (the hidden start at the desktop login).
    Role claimUnlessRunning();
    // After claim() returned First: takes hand-overs from now on. When it cannot, the lock goes
    // too, and the program runs alone.
    bool listen();
    // What went wrong, for the message of Unconfirmed, Unanswered, Alone or a failed listen().
    QString errorText() const { return m_error; }

    // The user's runtime folder (XDG_RUNTIME_DIR, private to the user).
    static QString defaultFolder();
    // Programs with different data folders are different programs.
    static QString keyOf(const QString& dataDir);

signals:
    // A later start's files (none when it only asked to be shown) and its activation tokens.
    void filesReceived(const QStringList& files, const quirevo::ActivationTokens& tokens);

private:
    enum class Sent { Taken, Unconfirmed, Failed };
    // First or Alone; nothing while another program holds the lock.
    std::optional<Role> takeLock();
    Sent handOver(const QStringList& files, const ActivationTokens& tokens);
    Sent handOverPart(const QStringList& files, const ActivationTokens& tokens);
    void take(QLocalSocket* socket);

    QString m_folder;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    int m_patienceMs;
    QString m_error;
};

} // namespace quirevo
