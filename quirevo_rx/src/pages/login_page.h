#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace quirevo {

class AuthBloc;
class LoginForm;

// The screen shown while nobody is logged in: help, logo, the login form and the way to the
// registration screen.
class LoginPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    // `message` appears at the bottom one second after creation, if the page is still shown then.
    LoginPage(AuthBloc& bloc, std::optional<QString> message, QWidget* parent = nullptr);

    LoginForm* form() const { return m_form; }

signals:
    // The help button was pressed; the owner opens the guide page in a web view or the browser.
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openRegistration();
    void updateRegisterButton();
    void placeRegisterButton();

    AuthBloc& m_bloc;
    std::optional<QString> m_message;
    QScrollArea* m_scroll = nullptr;
    QToolButton* m_helpButton = nullptr;
    LoginForm* m_form = nullptr;
    QPushButton* m_registerButton = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace quirevo
