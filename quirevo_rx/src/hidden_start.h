#pragma once

#include <QObject>
#include <QPointer>

#include "auth/auth_state.h"

class QWidget;

namespace quirevo {

class Session;
struct AppScope;

// A start without the window (at the desktop login): the program waits in the tray and, with a
// remembered login, takes printed documents as it does with the window open. Whenever there is no
// login to take them with while the window is hidden (none was remembered, or the service refused
// the remembered one), a notice says that they wait, and a click on it shows the window.
class HiddenStart final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HiddenStart)

public:
    // `app`, `window` and `session` outlive this object.
    HiddenStart(const AppScope& app, QWidget& window, Session& session, QObject* parent = nullptr);

private:
    void onStartCheckDone();
    void onAuthState(const AuthState::Ptr& state);
    void tellWaiting();
    void showWindow();

    const AppScope& m_app;
    QPointer<QWidget> m_window;
    Session& m_session;
    bool m_checked = false; // the remembered login has been looked up
    bool m_told = false;    // since the last login
};

} // namespace quirevo
