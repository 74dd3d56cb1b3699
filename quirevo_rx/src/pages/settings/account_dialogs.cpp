#include "account_dialogs.h"

#include <QLineEdit>

#include <nlohmann/json.hpp>

#include "journal/journal_bloc.h"
#include "string_sanitization.h"
#include "user/user_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

ChangeNameDialog::ChangeNameDialog(UserBloc& user, QWidget* parent)
    : FormDialog(u"Nutzernamen ändern"_s, u"Speichern"_s, parent)
    , m_user(user)
    , m_name(addField(u"newName"_s, u"Neuer Nutzername"_s, onValidateUsername, false, true)) {}

bool ChangeNameDialog::submit() {
    m_user.onChangeUsername(m_name->text());
    return true;
}

ChangeEmailDialog::ChangeEmailDialog(UserBloc& user, QWidget* parent)
    : FormDialog(u"E-Mail ändern"_s, u"Speichern"_s, parent)
    , m_user(user)
    , m_email(addField(u"newEmail"_s, u"Neue E-Mail"_s, validateEmail, false, true)) {
    const UserState::Ptr& state = user.state();
    m_email->setText(state->value ? state->value->email : QString());
}

bool ChangeEmailDialog::submit() {
    m_user.onChangeEmail(m_email->text());
    return true;
}

namespace {

std::optional<QString> newPasswordRule(const QString& text) {
    if (text.size() < ChangePasswordDialog::kMinLength) {
        return u"Das neue Passwort sollte länger als 5 Zeichen sein"_s;
    }
    return std::nullopt;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(UserBloc& user, QWidget* parent)
    : FormDialog(u"Passwort ändern"_s, u"Speichern"_s, parent)
    , m_user(user)
    , m_old(addField(
          u"oldPassword"_s, u"Altes Passwort"_s,
          [](const QString& text) {
              return text.isEmpty() ? std::optional(u"Altes Passwort benötigt"_s) : std::nullopt;
          },
          true))
    , m_new(addField(u"newPassword"_s, u"Neues Passwort"_s, newPasswordRule, true))
    , m_confirmation(addField(u"newPasswordConfirmation"_s, u"Neues Passwort (bestätigen)"_s, newPasswordRule, true)) {}

bool ChangePasswordDialog::submit() {
    // Two different entries: nothing is sent and the dialog stays as it is.
    if (m_new->text() != m_confirmation->text()) {
        return false;
    }
    m_user.onChangePassword(m_old->text(), m_new->text());
    return true;
}

RedeemTokenDialog::RedeemTokenDialog(JournalBloc& journal, QWidget* parent)
    : FormDialog(u"Code einlösen"_s, u"Einlösen"_s, parent)
    , m_journal(journal)
    , m_code(addField(u"topUpCode"_s, u"Aufladecode"_s, [](const QString& text) {
        return text.size() < kMinLength ? std::optional(u"Code ist mindestens 16-stellig"_s) : std::nullopt;
    })) {}

bool RedeemTokenDialog::submit() {
    // The service takes the code as a JSON string: between double quotes, with any quote or
    // backslash in it escaped so that a typed code cannot change the body's shape.
    const std::string body = nlohmann::json(m_code->text().toStdString()).dump();
    m_journal.onAddTransaction(QString::fromStdString(body));
    return true;
}

} // namespace quirevo
