#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_scope.h"
#include "auth/auth_state.h"
#include "widgets/back_handler.h"

class QStackedLayout;

namespace quirevo {

class ApiException;
class Navigator;
class Session;

// The one screen of the app shell: draws the session's login state as the login screen, a
// progress screen or, after login, the navigation of the program's screens.
class RootPage final : public QWidget, public BackHandler {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootPage)

public:
    // `session` outlives the page.
    RootPage(const AppScope& app, Session& session, QWidget* parent = nullptr);
    ~RootPage() override;

    // Starts the inner navigation again at "/" (after a change of theme or language).
    void restartNavigation();
    // A login screen shown now is built again, in the language installed since.
    void redrawLogin();

    // Null until the first login.
    Navigator* innerNavigator() const { return m_inner; }
    // Opens a route of the table on top of the inner navigation.
    bool openRoute(const QString& name);
    // The back action goes to the inner navigation first; its first page may decide (the home
    // screen asks before the program ends). False at the login and on the inner first page.
    bool onBack() override;

private:
    void showWindow();
    void draw(const AuthState::Ptr& state);
    void showLogin(std::optional<QString> message);
    void showProgress();
    void showMain();
    void setBody(QWidget* body);
    void closeEverythingAbove();
    void setUpTray();
    void openGuide();
    // A notice's job, above the screens open now; nothing when it is gone or no one is logged in.
    void openJob(qint64 id);
    void tellLoginKeptInFile(TokenStorage storage);

    const AppScope& m_app;
    Session& m_session;
    QStackedLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<Navigator> m_inner;
    bool m_mainShown = false;
    // The login form's user name and "Login merken", kept while the progress screen of the same
    // attempt replaces it; a login that succeeded forgets them, so the next person starts afresh.
    QString m_enteredUsername;
    bool m_enteredPersistent = false;
};

// The text shown at the login for a refused login, by its status.
QString loginErrorMessage(const ApiException& error, const QString& supportAddress);

} // namespace quirevo
