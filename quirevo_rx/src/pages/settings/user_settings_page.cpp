#include "user_settings_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "account_dialogs.h"
#include "auth/auth_bloc.h"
#include "common/clock.h"
#include "default_options_dialog.h"
#include "journal/journal_bloc.h"
#include "pages/joblist/job_texts.h"
#include "settings_tile.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialog_result.h"
#include "widgets/divider.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"
#include "widgets/page_frame.h"
#include "widgets/painted_icons.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

// Runs `dialog` window-modal and completes with its result; the dialog is deleted afterwards.
QCoro::Task<int> runDialog(QDialog* dialog) {
    // The dialogs are children of the page, so one can be destroyed during the wait; the guard
    // then turns null and nothing is deleted twice.
    QPointer<QDialog> guard(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, and the coroutine is suspended at the co_await below until there is
    // a result.
    dialog->open();
    const int result = co_await DialogResult(dialog);
    if (guard) {
        // Deferred deletion keeps the dialog alive until control is back in the event loop, as the
        // coroutine may resume from within one of the dialog's own signals.
        guard->deleteLater();
    }
    co_return result;
}

QString maskedPin(qint64 pin) {
    // One dot for each digit: 4711 becomes four dots, so the length stays visible while the digits
    // do not.
    return QString(QString::number(pin).size(), u'•');
}

} // namespace

UserSettingsPage::UserSettingsPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units) {
    setObjectName(u"page:/settings/user"_s);
    const PageFrame frame = buildPageFrame(this, tr("Benutzer"));
    QWidget* content = frame.content;
    frame.column->addWidget(buildCards(content));
    frame.column->addWidget(new Divider(Qt::Horizontal, content));

    const struct {
        QString name;
        QString title;
        QString subtitle;
        void (UserSettingsPage::*open)();
    } rows[] = {
        {u"changePassword"_s, tr("Passwort/PIN ändern"), {}, &UserSettingsPage::showPasswordDialog},
        {u"changeName"_s, tr("Namen/SN ändern"), {}, &UserSettingsPage::showUsernameDialog},
        {u"changeEmail"_s, tr("E-Mail ändern"), {}, &UserSettingsPage::showEmailDialog},
        {u"defaultOptions"_s, tr("Standard-Joboptionen festlegen"),
         tr("Alle hochgeladenen Drucke, PDFs oder Scans bekommen automatisch die hier festgelegten Optionen "
            "eingestellt"),
         &UserSettingsPage::showDefaultOptionsDialog},
        {u"redeemCode"_s, tr("Guthaben manuell aufladen"),
         tr("Für Handys mit defekter Kamera. Die Zeichenfolgen die hinter den QR Codes stecken kannst du hier "
            "manuell eingeben."),
         &UserSettingsPage::showCreditTokenDialog},
    };
    for (const auto& row : rows) {
        auto* tile = new SettingsTile(row.title, row.subtitle, content);
        tile->setObjectName(row.name);
        connect(tile, &SettingsTile::clicked, this, [this, open = row.open] { (this->*open)(); });
        frame.column->addWidget(tile);
        frame.column->addWidget(new Divider(Qt::Horizontal, content));
    }
    frame.column->addStretch(1);

    draw(m_units.user.state());
    m_units.user.listen(this, [this](const UserState::Ptr& state) { draw(state); });
}

QWidget* UserSettingsPage::buildCards(QWidget* parent) {
    auto* cards = new QWidget(parent);
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(24);

    row->addWidget(buildAccountCard(cards), 1);
    row->addWidget(buildPrintCard(cards), 0, Qt::AlignTop);
    return cards;
}

// Name and credit (a spinner until the user is known), e-mail and id.
QWidget* UserSettingsPage::buildAccountCard(QWidget* parent) {
    auto* account = new QFrame(parent);
    account->setObjectName(u"accountCard"_s);
    account->setProperty("card", true);
    account->setFrameShape(QFrame::StyledPanel);
    auto* accountColumn = new QVBoxLayout(account);
    m_nameAndCredit = new QStackedWidget(account);
    auto* loaded = new QWidget(m_nameAndCredit);
    auto* loadedColumn = new QVBoxLayout(loaded);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(loaded);
    m_name->setObjectName(u"userName"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    m_name->setFont(bold);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loadedColumn->addWidget(m_name);
    loadedColumn->addWidget(new Divider(Qt::Horizontal, loaded));
    m_credit = new QLabel(loaded);
    m_credit->setObjectName(u"userCredit"_s);
    loadedColumn->addWidget(m_credit);
    m_nameAndCredit->addWidget(loaded);
    auto* spinner = new BusyIndicator(m_nameAndCredit);
    spinner->setObjectName(u"userProgress"_s);
    spinner->setAccessibleName(tr("Benutzer wird geladen"));
    m_nameAndCredit->addWidget(spinner);
    accountColumn->addWidget(m_nameAndCredit);
    m_email = new QLabel(account);
    m_email->setObjectName(u"userEmail"_s);
    m_id = new QLabel(account);
    m_id->setObjectName(u"userId"_s);
    for (QLabel* label : {m_email, m_id}) {
        label->setAlignment(Qt::AlignRight);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        accountColumn->addWidget(label);
    }
    return account;
}

// Card number and PIN; the PIN shows when asked for.
QWidget* UserSettingsPage::buildPrintCard(QWidget* parent) {
    m_printCard = new QWidget(parent);
    m_printCard->setObjectName(u"printCard"_s);
    auto* printColumn = new QVBoxLayout(m_printCard);
    printColumn->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_printCard);
    icon->setPixmap(icons::material(Material::creditCard).pixmap(56, 56));
    icon->setAccessibleName(tr("Druckkarte"));
    printColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_cardNumber = new QLabel(m_printCard);
    m_cardNumber->setObjectName(u"cardNumber"_s);
    m_cardNumber->setTextInteractionFlags(Qt::TextSelectableByMouse);
    printColumn->addWidget(m_cardNumber, 0, Qt::AlignHCenter);
    auto* pinRow = new QHBoxLayout;
    m_pinText = new QLabel(m_printCard);
    m_pinText->setObjectName(u"cardPin"_s);
    pinRow->addWidget(m_pinText);
    m_pinButton = makeIconButton(m_printCard, u"revealPin"_s, icons::eye(true), 20, tr("PIN anzeigen"));
    connect(m_pinButton, &QToolButton::clicked, this, &UserSettingsPage::revealPin);
    pinRow->addWidget(m_pinButton);
    printColumn->addLayout(pinRow);
    printColumn->addStretch(1);
    return m_printCard;
}

void UserSettingsPage::draw(const UserState::Ptr& state) {
    // Points into the state, or is null while there is no result. It is used only during this
    // call, in which the caller's state keeps the user alive.
    const User* user = state->isResult && state->value ? state->value.get() : nullptr;
    if (user) {
        m_name->setText(user->name);
        m_credit->setText(euroText(user->credit));
        m_nameAndCredit->setCurrentIndex(0);
        m_email->setText(user->email);
        m_id->setText(QString::number(user->id));
    } else {
        // Only name and credit give way to the spinner; e-mail and id keep their last text.
        m_nameAndCredit->setCurrentIndex(1);
    }
    // A card number of 0 stands for no card.
    const bool card = user && user->card != 0;
    m_printCard->setVisible(card);
    if (card) {
        m_cardNumber->setText(QString::number(user->card));
        m_pin = user->pin;
    } else {
        // Drops the PIN along with the card, so drawPin() clears the label and no old digits stay
        // behind.
        m_pin.reset();
    }
    drawPin();
}

void UserSettingsPage::drawPin() {
    // The reveal button needs no update here, because without a PIN the card that holds it is
    // hidden.
    if (!m_pin) {
        m_pinText->clear();
        return;
    }
    m_pinText->setText(m_pinShown ? QString::number(*m_pin) : maskedPin(*m_pin));
    // Screen readers get the PIN only while it is on screen in the clear.
    m_pinText->setAccessibleName(m_pinShown ? tr("PIN %1").arg(m_pinText->text()) : tr("PIN verborgen"));
    // The icon and the tip describe what a click would do next, not the present state: a hidden
    // PIN gets eye(true), as in buildCards().
    m_pinButton->setIcon(icons::eye(!m_pinShown));
    const QString tip = m_pinShown ? tr("PIN verbergen") : tr("PIN anzeigen");
    m_pinButton->setToolTip(tip);
    m_pinButton->setAccessibleName(tip);
}

// Works as a toggle: a second call hides the PIN at once, otherwise the timer hides it after
// kPinShown.
void UserSettingsPage::revealPin() {
    if (m_pinShown) {
        m_pinShown = false;
        drawPin();
        return;
    }
    m_pinShown = true;
    // Numbers each reveal so that an older timer cannot cut a newer one short. Reveal at 0 s, hide
    // at 2 s and reveal again at 3 s: the first timer fires at 5 s, finds 1 instead of 2 and does
    // nothing; the second hides the PIN at 8 s.
    const int reveal = ++m_revealCount;
    drawPin();
    m_app.clock.callAfter(kPinShown, this, [this, reveal] {
        if (reveal == m_revealCount && m_pinShown) {
            m_pinShown = false;
            drawPin();
        }
    });
}

void UserSettingsPage::showPasswordDialog() {
    // docs/logic_units.md (results for a QObject): a screen that is gone says nothing.
    QCoro::connect(runDialog(new ChangePasswordDialog(m_units.user, this)), this, [this](int result) {
        if (result != QDialog::Accepted) {
            return;
        }
        // The service has changed it: the login here ends, and the login screen asks for the new one.
        showSnackBar(this, m_app.clock, tr("Passwort geändert. Bitte melde dich mit dem neuen Passwort an."),
                     kPasswordChangedMessage);
        // The session's clean-up must not depend on this screen.
        m_units.logout();
    });
}

void UserSettingsPage::showUsernameDialog() {
    runDialog(new ChangeNameDialog(m_units.user, this));
}

void UserSettingsPage::showEmailDialog() {
    runDialog(new ChangeEmailDialog(m_units.user, this));
}

void UserSettingsPage::showDefaultOptionsDialog() {
    runDialog(new DefaultOptionsDialog(m_units.user, this));
}

void UserSettingsPage::showCreditTokenDialog() {
    // docs/logic_units.md (results for a QObject): however the dialog closed, if the screen is still there.
    QCoro::connect(runDialog(new RedeemTokenDialog(m_units.journal, this)), this, [this] {
        // Tied to the unit, so leaving the screen does not lose it.
        UserBloc& user = m_units.user;
        m_app.clock.callAfter(kRefreshAfterCode, &user, [&user] { user.onRefresh(); });
    });
}

} // namespace quirevo
