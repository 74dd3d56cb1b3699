#pragma once

#include <QObject>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "auth/auth_state.h"
#include "common/logger.h"
#include "common/logic_unit.h"
#include "models/exchange_log.h"

class QNetworkAccessManager;

namespace quirevo {

class Backend;
class BackendEnvironment;
class DocumentIntake;
class JobNotices;
class JoblistPolling;
class PrintConfirmation;
class Clock;
class SpoolWatcher;
class UnitOwner;

// The login session of the program: the one HTTP client and backend environment, the units that
// talk to the service, the remembered login and the reaction to a refused token. The app shell
// owns it for the whole run, so its coroutines never outlive what they touch; screens only read
// its units and send them events.
class Session final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Session)

public:
    // Without `backend` the session talks to the configured service and web site through its own
    // HTTP client; tests hand in their own, which then answers for the web site too. `clock` drives the login's time
    // limit and the previews.
    Session(const AppScope& app, Clock& clock, Backend* backend = nullptr, QObject* parent = nullptr);
    ~Session() override;

    AuthBloc& authBloc() const { return m_units->auth; }
    const SessionUnits& units() const { return *m_units; }
    // The desktop notices of the login's jobs, prints and credit.
    JobNotices& notices() const { return *m_notices; }

    // True once the stored token has been looked up and the preference units started.
    bool isStartCheckDone() const { return m_startCheckDone; }

    // Ends the login, once however many ask: the authentication unit logs out and the stored
    // token goes, also when a write of it is still on its way.
    void logout();
    // Forgets the remembered login; the user stays logged in until the program ends.
    void forgetRememberedLogin();
    // Releases the printer that a scan or copy list may hold. True while a release is on its way.
    bool releasePrinter();

signals:
    void startCheckDone();
    // A unit's call was refused with 401: the login has ended and the stored token is gone.
    // Whatever covers the login screen (dialogs, pages) should close now.
    void loginExpired();
    // The login the user asked to be remembered went into the database file instead of a
    // credential store, for the reason `storage` gives.
    void loginKeptInFile(quirevo::TokenStorage storage);

private:
    void checkExistingToken();
    QCoro::Task<> rememberToken(QString token);
    QCoro::Task<> _for401();
    QCoro::Task<> endLogin(bool expired);
    QCoro::Task<> forgetToken();
    QCoro::Task<> printerReleased();
    void onAuthState(const AuthState::Ptr& state);

    const AppScope& m_app;
    Logger m_log{QStringLiteral("Session")};
    // Outlives the calls still on the wire when the session ends.
    ExchangeLog m_exchanges;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<BackendEnvironment> m_environment;
    std::unique_ptr<BackendEnvironment> m_webEnvironment;
    RecordingBackend m_backend;
    RecordingBackend m_webHost;
    std::unique_ptr<UnitOwner> m_owner;
    std::unique_ptr<SessionUnits> m_units;
    SpoolWatcher* m_spool = nullptr;
    DocumentIntake* m_intake = nullptr;
    JobNotices* m_notices = nullptr;
    JoblistPolling* m_polling = nullptr;
    PrintConfirmation* m_printConfirmation = nullptr;
    bool m_startCheckDone = false;
    bool m_loginEnded = false;    // since the last login
    quint64 m_tokenForgotten = 0; // counts the times the stored token was cleared
};

} // namespace quirevo
