#pragma once

#include "exceptions/api_exception.h"
#include "form_dialog.h"

class QLabel;
class QLineEdit;

namespace quirevo {

class JournalBloc;
class UserBloc;

// "Nutzernamen ändern": a new user name by the registration's rule.
class ChangeNameDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeNameDialog)

public:
    ChangeNameDialog(UserBloc& user, QWidget* parent);

protected:
    bool submit() override;

private:
    UserBloc& m_user;
    QLineEdit* m_name;
};

// "E-Mail ändern", starting with the current address.
class ChangeEmailDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeEmailDialog)

public:
    ChangeEmailDialog(UserBloc& user, QWidget* parent);

protected:
    bool submit() override;

private:
    UserBloc& m_user;
    QLineEdit* m_email;
};

// "Passwort ändern": the old password and the new one twice. It stays open until the service has
// answered; accepted means the password was changed, after which this device logs out. A refusal
// or no answer is said in the dialog, and the login stays.
class ChangePasswordDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordDialog)

public:
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 32;

    ChangePasswordDialog(UserBloc& user, QWidget* parent);

    // The change is on its way; the user cannot leave the dialog meanwhile.
    bool isWaiting() const { return m_request != 0; }

protected:
    bool submit() override;

private:
    void answered(quint64 request, const std::optional<ApiException>& refusal);
    void setWaiting(bool waiting);
    void say(QLineEdit* field, const std::optional<QString>& text);

    UserBloc& m_user;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirmation;
    QLabel* m_status = nullptr;
    quint64 m_request = 0;
};

// "Code einlösen": a top-up code, typed instead of scanned.
class RedeemTokenDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RedeemTokenDialog)

public:
    static constexpr int kMinLength = 16;

    RedeemTokenDialog(JournalBloc& journal, QWidget* parent);

    // The code is on its way; the dialog stays until the service has answered.
    bool isWaiting() const { return m_waiting; }

protected:
    bool submit() override;

private:
    void answered(const std::optional<ApiException>& refusal);
    void setWaiting(bool waiting);

    JournalBloc& m_journal;
    QLineEdit* m_code;
    bool m_waiting = false;
};

} // namespace quirevo
