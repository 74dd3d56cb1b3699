#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/target_platform.h"

class QInputMethod;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace quirevo {

class AuthBloc;
class Clock;
class LoginForm;

// The screen shown while nobody is logged in: help, logo, the login form and the way to the
// registration screen.
class LoginPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    // `message` appears at the bottom one second after creation (on `clock`) if the page is shown
    // then, or else as soon as the page shows again (after the registration screen closed).
    // On phones the registration button gives way to the on-screen keyboard.
    LoginPage(AuthBloc& bloc, Clock& clock, std::optional<QString> message,
              TargetPlatform platform = buildTargetPlatform(), QWidget* parent = nullptr);

    LoginForm* form() const { return m_form; }

signals:
    // The help button was pressed; the owner opens the guide page in a web view or the browser.
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    void buildRegisterButton();
    void scheduleMessage();
    void openRegistration();
    void updateRegisterButton();
    void placeRegisterButton();
    void showMessage();

    AuthBloc& m_bloc;
    Clock& m_clock;
    std::optional<QString> m_message;
    bool m_messageDue = false;
    QScrollArea* m_scroll = nullptr;
    QToolButton* m_helpButton = nullptr;
    LoginForm* m_form = nullptr;
    QPushButton* m_registerButton = nullptr;
    QPointer<QWidget> m_watchedWindow;
    // Asked whether an on-screen keyboard is open; null where nobody asks.
    QPointer<QInputMethod> m_inputMethod;
};

} // namespace quirevo
