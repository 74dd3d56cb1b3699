#pragma once

#include "form_dialog.h"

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

// "Passwort ändern": the old password and the new one twice. Accepted means the change was sent,
// after which this device logs out.
class ChangePasswordDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordDialog)

public:
    static constexpr int kMinLength = 6;

    ChangePasswordDialog(UserBloc& user, QWidget* parent);

protected:
    bool submit() override;

private:
    UserBloc& m_user;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirmation;
};

// "Code einlösen": a top-up code, typed instead of scanned.
class RedeemTokenDialog final : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RedeemTokenDialog)

public:
    static constexpr int kMinLength = 16;

    RedeemTokenDialog(JournalBloc& journal, QWidget* parent);

protected:
    bool submit() override;

private:
    JournalBloc& m_journal;
    QLineEdit* m_code;
};

} // namespace quirevo
