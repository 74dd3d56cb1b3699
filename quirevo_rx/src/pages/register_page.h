#pragma once

#include <QWidget>
#include <optional>

#include "auth/auth_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quirevo {

class AuthBloc;
class Clock;

// Registration of a new user. Errors show from the start and follow every change; after a
// successful registration the page closes itself and the login form holds the new name.
class RegisterPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterPage)

public:
    // `clock` times the page's messages.
    RegisterPage(AuthBloc& bloc, Clock& clock, QWidget* parent = nullptr);

private:
    QWidget* buildCard(QWidget* content);
    QPushButton* buildButton(QWidget* content);
    void connectFields();
    struct Field {
        QLineEdit* edit = nullptr;
        QLabel* error = nullptr;
    };

    // Checks every field in order, shows the texts and gives the first field that fails.
    QLineEdit* validate();
    std::optional<QString> checkPassword(const QString& text);
    std::optional<QString> checkConfirmation(const QString& text) const;
    QToolButton* addEyeButton(QLineEdit* field, const QString& name);
    void onPressedButton();
    void listenToAuth();
    void onAuthState(const AuthState::Ptr& state);
    void closePage();

    AuthBloc& m_bloc;
    Clock& m_clock;
    Field m_username;
    Field m_password;
    Field m_confirmation;
    Field m_email;
    QPushButton* m_registerButton = nullptr;
    // The last valid password, which the confirmation must match.
    QString m_rememberedPassword;
    int m_listening = 0;
};

} // namespace quirevo
