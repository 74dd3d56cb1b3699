#pragma once

#include "app_scope.h"
#include "auth/auth_state.h"
#include "common/logger.h"
#include "common/logic_unit.h"

#include <QPointer>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QStackedLayout;

namespace quirevo {

class Backend;
class BackendEnvironment;
class Clock;
class CommonState;
class Navigator;

// The one screen of the app shell: owns the login and the units of a session, and shows the login
// screen, a progress screen or, after login, the navigation of the program's screens.
class RootPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootPage)

public:
    // Without `backend` the page creates the program's HTTP client and backend environment;
    // tests hand in their own. `clock` drives the login's time limit.
    RootPage(const AppScope& app, Clock& clock, Backend* backend = nullptr, QWidget* parent = nullptr);
    ~RootPage() override;

    // Starts the inner navigation again at "/" (after a change of theme or language).
    void restartNavigation();

    AuthBloc& authBloc() { return *m_auth; }
    const SessionUnits& units() const { return *m_units; }
    // Null until the first login.
    Navigator* innerNavigator() const { return m_inner; }
    // True once the stored token has been looked up and the preference units started.
    bool isStartCheckDone() const { return m_startCheckDone; }
    // Opens a route of the table on top of the inner navigation.
    bool openRoute(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> checkExistingToken();
    QCoro::Task<> rememberToken(QString token);
    QCoro::Task<> _for401(const CommonState& state);
    void draw(const AuthState::Ptr& state);
    void showLogin(std::optional<QString> message);
    void showProgress();
    void showMain(const QString& token);
    void setBody(QWidget* body);
    void startPreferenceUnits();
    void setUpTray();
    void openGuide();
    bool goBack();
    template <class Unit>
    void watchFor401(Unit& unit);
    // The eight units that talk to the service, in the order they are started.
    template <class Fn>
    void forEachBackendUnit(Fn&& fn);

    const AppScope& m_app;
    Logger m_log{QStringLiteral("RootPage")};
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<BackendEnvironment> m_environment;
    Backend& m_backend;
    UnitPtr<AuthBloc> m_auth;
    struct OwnedUnits;
    std::unique_ptr<OwnedUnits> m_owned;
    std::unique_ptr<SessionUnits> m_units;
    std::optional<QString> m_storedToken;
    QStackedLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<Navigator> m_inner;
    bool m_mainShown = false;
    bool m_startCheckDone = false;
    // The login form's user name and "Login merken", kept while the progress screen replaces it.
    QString m_enteredUsername;
    bool m_enteredPersistent = false;
};

// The text shown at the login for a refused login, by its status.
QString loginErrorMessage(const ApiException& error, const QString& supportAddress);

} // namespace quirevo
