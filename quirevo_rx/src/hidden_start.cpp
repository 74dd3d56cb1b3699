#include "hidden_start.h"

#include <QWidget>

#include "app_scope.h"
#include "auth/auth_bloc.h"
#include "platform/notifier.h"
#include "platform/plugin_registry.h"
#include "platform/window_frame.h"
#include "session.h"

namespace quirevo {

HiddenStart::HiddenStart(const AppScope& app, QWidget& window, Session& session, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_window(&window)
    , m_session(session) {
    m_session.authBloc().listen(this, [this](const AuthState::Ptr& state) { onAuthState(state); });
    if (m_session.isStartCheckDone()) {
        onStartCheckDone();
    } else {
        connect(&m_session, &Session::startCheckDone, this, &HiddenStart::onStartCheckDone);
    }
}

void HiddenStart::onStartCheckDone() {
    m_checked = true;
    // A token login on its way reports for itself.
    if (m_session.authBloc().isIdle()) {
        onAuthState(m_session.authBloc().state());
    }
}

void HiddenStart::onAuthState(const AuthState::Ptr& state) {
    if (!m_checked || !state || state->isBusy) {
        return;
    }
    if (state->isAuthorized) {
        m_told = false;
        return;
    }
    // With the window open the login screen says it all.
    if (!m_window || !m_window->isVisible()) {
        tellWaiting();
    }
}

void HiddenStart::tellWaiting() {
    if (std::exchange(m_told, true)) {
        return;
    }
    if (auto* notifier = m_app.plugins.find<Notifier>()) {
        notifier->notifyWithAction(tr("Nicht eingeloggt"), tr("Gedruckte Dokumente warten, bis du dich einloggst."),
                                   [self = QPointer(this)] {
                                       if (self) {
                                           self->showWindow();
                                       }
                                   });
    }
}

void HiddenStart::showWindow() {
    if (auto* frame = m_app.plugins.find<WindowFrame>()) {
        frame->show();
    } else if (m_window) {
        m_window->show();
    }
}

} // namespace quirevo
