#include "account_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "journal/journal_bloc.h"
#include "pages/form_fields.h"
#include "string_sanitization.h"
#include "user/user_bloc.h"
#include "waiting_dialog_guard.h"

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
    if (text.size() > ChangePasswordDialog::kMaxLength) {
        return ChangePasswordDialog::tr("Das neue Passwort darf höchstens %1 Zeichen lang sein")
            .arg(ChangePasswordDialog::kMaxLength);
    }
    // The login form drops blanks at the ends, so such a password could never be typed there.
    if (text.front().isSpace() || text.back().isSpace()) {
        return ChangePasswordDialog::tr("Das neue Passwort darf nicht mit einem Leerzeichen beginnen oder enden");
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
    , m_confirmation(addField(
          u"newPasswordConfirmation"_s, tr("Neues Passwort (bestätigen)"),
          [this](const QString& text) {
              const std::optional<QString> error = newPasswordRule(text);
              if (!error && text != m_new->text()) {
                  return std::optional(ChangePasswordDialog::tr("Die Passwörter müssen miteinander übereinstimmen"));
              }
              return error;
          },
          true)) {
    m_status = new QLabel(this);
    m_status->setObjectName(u"passwordChangeStatus"_s);
    m_status->setWordWrap(true);
    m_status->hide();
    // Above the row of buttons, the layout's last item.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->insertWidget(column->count() - 1, m_status);
    }
    connect(&m_user, &UserBloc::passwordAnswered, this, &ChangePasswordDialog::answered);
    new WaitingDialogGuard(*this, [this] { return isWaiting(); });
}

bool ChangePasswordDialog::submit() {
    if (isWaiting()) {
        return false;
    }
    m_request = m_user.onChangePassword(m_old->text(), m_new->text());
    setWaiting(true);
    return false; // closed by the answer
}

void ChangePasswordDialog::answered(quint64 request, const std::optional<ApiException>& refusal) {
    if (request != m_request) {
        return;
    }
    m_request = 0;
    setWaiting(false);
    if (!refusal) {
        accept();
        return;
    }
    const int status = refusal->statusCode();
    if (status == 403) {
        say(m_old, tr("Das alte Passwort ist falsch"));
        m_old->selectAll();
        m_old->setFocus();
    } else if (status == 471) {
        say(m_new, tr("Das neue Passwort enthält unerlaubte Zeichen oder ist zu lang (> %1 Zeichen)").arg(kMaxLength));
        m_new->setFocus();
    } else if (refusal->isNoAnswer()) {
        // The change may have arrived all the same; trying again tells.
        say(nullptr, tr("Der Dienst hat nicht geantwortet, das Passwort wurde vielleicht nicht geändert. Bitte "
                        "versuche es noch einmal."));
    } else if (status == 401) {
        say(nullptr, tr("Die Anmeldung ist abgelaufen, das Passwort wurde nicht geändert (401)"));
    } else if (status >= 500 && status <= 599) {
        say(nullptr, tr("Fehler auf dem Server, das Passwort wurde nicht geändert (%1)").arg(status));
    } else {
        say(nullptr, tr("Das Passwort wurde nicht geändert (%1)").arg(status));
    }
}

// Shows `text` under `field`, or in the dialog's status line without one.
void ChangePasswordDialog::say(QLineEdit* field, const std::optional<QString>& text) {
    if (field) {
        showFieldError(findChild<QLabel*>(field->objectName() + u"Error"_s), text);
        return;
    }
    m_status->setText(text.value_or(QString()));
    m_status->setVisible(text.has_value());
    m_status->setAccessibleDescription(m_status->text());
}

void ChangePasswordDialog::setWaiting(bool waiting) {
    if (waiting) {
        say(nullptr, tr("Das Passwort wird geändert…"));
    } else {
        say(nullptr, std::nullopt);
    }
    for (QWidget* part :
         std::initializer_list<QWidget*>{m_old, m_new, m_confirmation, findChild<QPushButton*>(u"confirmButton"_s),
                                         findChild<QPushButton*>(u"closeButton"_s)}) {
        if (part) {
            part->setEnabled(!waiting);
        }
    }
}

RedeemTokenDialog::RedeemTokenDialog(JournalBloc& journal, QWidget* parent)
    : FormDialog(tr("Code einlösen"), tr("Einlösen"), parent)
    , m_journal(journal)
    , m_code(addField(u"topUpCode"_s, tr("Aufladecode"), [](const QString& text) {
        return text.size() < kMinLength ? std::optional(RedeemTokenDialog::tr("Code ist mindestens 16-stellig"))
                                        : std::nullopt;
    })) {
    connect(&m_journal, &JournalBloc::codeAnswered, this, &RedeemTokenDialog::answered);
}

bool RedeemTokenDialog::submit() {
    if (m_waiting) {
        return false;
    }
    // The service takes the code as a JSON string: between double quotes, with any quote or
    // backslash in it escaped so that a typed code cannot change the body's shape.
    const std::string body = nlohmann::json(m_code->text().toStdString()).dump();
    m_journal.onAddTransaction(QString::fromStdString(body));
    setWaiting(true);
    return false; // closed by the answer, or kept with the reason
}

void RedeemTokenDialog::answered(const std::optional<ApiException>& refusal) {
    if (!m_waiting) {
        return;
    }
    setWaiting(false);
    if (!refusal) {
        accept();
        return;
    }
    QString reason;
    if (refusal->isNoAnswer()) {
        // A code is booked once at most: trying it again cannot charge twice.
        reason = tr("Der Dienst hat nicht geantwortet. Bitte versuche es noch einmal.");
    } else if (refusal->statusCode() == 400) {
        reason = tr("Der Code ist nicht gültig oder wurde schon eingelöst (400)");
    } else {
        reason = tr("Der Code konnte nicht eingelöst werden (%1)").arg(refusal->statusCode());
    }
    showFieldError(findChild<QLabel*>(m_code->objectName() + u"Error"_s), reason);
    m_code->selectAll();
    m_code->setFocus();
}

void RedeemTokenDialog::setWaiting(bool waiting) {
    m_waiting = waiting;
    for (QWidget* part : std::initializer_list<QWidget*>{m_code, findChild<QPushButton*>(u"confirmButton"_s)}) {
        if (part) {
            part->setEnabled(!waiting);
        }
    }
}

} // namespace quirevo
