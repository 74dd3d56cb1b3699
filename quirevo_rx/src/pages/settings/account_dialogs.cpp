#include "account_dialogs.h"

#include <QLineEdit>

#include <nlohmann/json.hpp>

#include "journal/journal_bloc.h"
#include "string_sanitization.h"
#include "user/user_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

ChangeNameDialog::ChangeNameDialog(UserBloc& user, QWidget* parent)
    : FormDialog(tr("Nutzernamen ändern"), tr("Speichern"), parent)
    , m_user(user)
    , m_name(addField(u"newName"_s, tr("Neuer Nutzername"), onValidateUsername, false, true)) {}

bool ChangeNameDialog::submit() {
    m_user.onChangeUsername(m_name->text());
    return true;
}

ChangeEmailDialog::ChangeEmailDialog(UserBloc& user, QWidget* parent)
    : FormDialog(tr("E-Mail ändern"), tr("Speichern"), parent)
    , m_user(user)
    , m_email(addField(u"newEmail"_s, tr("Neue E-Mail"), validateEmail, false, true)) {
    const UserState::Ptr& state = user.state();
    m_email->setText(state->value ? state->value->email : QString());
    // A new address typed at once replaces the old one.
    m_email->selectAll();
}

bool ChangeEmailDialog::submit() {
    m_user.onChangeEmail(m_email->text());
    return true;
}

namespace {

std::optional<QString> newPasswordRule(const QString& text) {
    if (text.size() < ChangePasswordDialog::kMinLength) {
        return ChangePasswordDialog::tr("Das neue Passwort sollte länger als 5 Zeichen sein");
    }
    return std::nullopt;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(UserBloc& user, QWidget* parent)
    : FormDialog(tr("Passwort ändern"), tr("Speichern"), parent)
    , m_user(user)
    , m_old(addField(
          u"oldPassword"_s, tr("Altes Passwort"),
          [](const QString& text) {
              return text.isEmpty() ? std::optional(ChangePasswordDialog::tr("Altes Passwort benötigt")) : std::nullopt;
          },
          true))
    , m_new(addField(u"newPassword"_s, tr("Neues Passwort"), newPasswordRule, true))
    , m_confirmation(addField(u"newPasswordConfirmation"_s, tr("Neues Passwort (bestätigen)"), newPasswordRule, true)) {
}

bool ChangePasswordDialog::submit() {
    // Two different entries: nothing is sent and the dialog stays as it is.
    if (m_new->text() != m_confirmation->text()) {
        return false;
    }
    m_user.onChangePassword(m_old->text(), m_new->text());
    return true;
}

RedeemTokenDialog::RedeemTokenDialog(JournalBloc& journal, QWidget* parent)
    : FormDialog(tr("Code einlösen"), tr("Einlösen"), parent)
    , m_journal(journal)
    , m_code(addField(u"topUpCode"_s, tr("Aufladecode"), [](const QString& text) {
        return text.size() < kMinLength ? std::optional(RedeemTokenDialog::tr("Code ist mindestens 16-stellig"))
                                        : std::nullopt;
    })) {}

bool RedeemTokenDialog::submit() {
    // The service takes the code as a JSON string: between double quotes, with any quote or
    // backslash in it escaped so that a typed code cannot change the body's shape.
    const std::string body = nlohmann::json(m_code->text().toStdString()).dump();
    m_journal.onAddTransaction(QString::fromStdString(body));
    return true;
}

} // namespace quirevo
