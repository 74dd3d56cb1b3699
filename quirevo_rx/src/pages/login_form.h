#pragma once

#include <QWidget>
#include <optional>

#include "auth/auth_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quirevo {

class AuthBloc;

// User name, password and "remember me", sent to AuthBloc as a login. What follows the login
// (progress, errors, main screens) is drawn by the root screen.
class LoginForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginForm)

public:
    explicit LoginForm(AuthBloc& bloc, QWidget* parent = nullptr);

    QLineEdit* usernameField() const { return m_usernameField; }

    // Checks both fields; when both are filled in, asks AuthBloc for the login.
    void submit();

    // What a form that replaces this one (after the progress screen) starts with; the password
    // is never carried over.
    const QString& username() const { return m_username; }
    bool persistent() const { return m_persistent; }
    // A registered user name that the form already shows wins over `username`.
    void restore(const QString& username, bool persistent);

private:
    QWidget* buildCard();
    void buildButtons();
    void connectControls();
    void draw(const AuthState::Ptr& state);
    std::optional<QString> checkUsername() const;
    std::optional<QString> checkPassword() const;

    AuthBloc& m_bloc;
    QLineEdit* m_usernameField = nullptr;
    QLabel* m_usernameError = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QLabel* m_passwordError = nullptr;
    QPushButton* m_persistentButton = nullptr;
    QPushButton* m_loginButton = nullptr;

    // The password is not kept: it goes straight from its field to AuthBloc.
    QString m_username;
    bool m_persistent = false;
};

} // namespace quirevo
