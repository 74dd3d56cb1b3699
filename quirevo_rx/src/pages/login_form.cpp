#include "login_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/auth_bloc.h"
#include "form_fields.h"
#include "widgets/painted_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCardWidth = 420;
constexpr int kPersistentWidth = 256;
constexpr int kLoginWidth = 360;

} // namespace

LoginForm::LoginForm(AuthBloc& bloc, QWidget* parent)
    : QWidget(parent)
    , m_bloc(bloc) {
    setObjectName(u"loginForm"_s);

    QWidget* card = buildCard();
    buildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addWidget(m_persistentButton, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_loginButton, 0, Qt::AlignHCenter);

    connectControls();

    setTabOrder(m_usernameField, m_passwordField);
    setTabOrder(m_passwordField, m_persistentButton);
    setTabOrder(m_persistentButton, m_loginButton);

    draw(m_bloc.state());
    m_bloc.listen(this, [this](const AuthState::Ptr& state) { draw(state); });
}

// Name and password, each with the line for its error.
QWidget* LoginForm::buildCard() {
    auto* card = makeCard(this, kCardWidth);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(4);

    const FormField username = addFormField(card, cardLayout, u"username"_s, tr("Nutzername/SN"));
    m_usernameField = username.field;
    m_usernameError = username.error;
    cardLayout->addSpacing(8);
    const FormField password = addFormField(card, cardLayout, u"password"_s, tr("Passwort/PIN"));
    m_passwordField = password.field;
    m_passwordError = password.error;
    m_passwordField->setEchoMode(QLineEdit::Password);
    return card;
}

void LoginForm::buildButtons() {
    m_persistentButton = new PreferredWidth<QPushButton>(kPersistentWidth, tr("Login merken "), this);
    m_persistentButton->setObjectName(u"persistent"_s);
    m_persistentButton->setAccessibleName(tr("Login merken"));
    m_persistentButton->setCheckable(true);
    m_persistentButton->setFlat(true);
    m_persistentButton->setIcon(icons::checkBox());
    m_persistentButton->setIconSize(QSize(22, 22));
    // The box after the text, as on the phone.
    m_persistentButton->setLayoutDirection(Qt::RightToLeft);
    m_persistentButton->setCursor(Qt::PointingHandCursor);

    m_loginButton = new PreferredWidth<QPushButton>(kLoginWidth, tr("Login"), this);
    m_loginButton->setObjectName(u"login"_s);
    m_loginButton->setAccessibleName(tr("Login"));
    m_loginButton->setProperty("filled", true);
    m_loginButton->setMinimumHeight(44);
    m_loginButton->setCursor(Qt::PointingHandCursor);
}

void LoginForm::connectControls() {
    connect(m_usernameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_username = text;
        if (!m_usernameError->isHidden()) {
            showFieldError(m_usernameError, checkUsername());
        }
    });
    connect(m_passwordField, &QLineEdit::textChanged, this, [this] {
        if (!m_passwordError->isHidden()) {
            showFieldError(m_passwordError, checkPassword());
        }
    });
    connect(m_usernameField, &QLineEdit::returnPressed, this, &LoginForm::submit);
    connect(m_passwordField, &QLineEdit::returnPressed, this, &LoginForm::submit);
    connect(m_persistentButton, &QPushButton::toggled, this, [this](bool on) { m_persistent = on; });
    connect(m_loginButton, &QPushButton::clicked, this, &LoginForm::submit);
}

void LoginForm::restore(const QString& username, bool persistent) {
    if (!m_bloc.state()->isRegistered) {
        m_username = username;
        m_usernameField->setText(username);
    }
    // setChecked() emits toggled only when the value changes, and that handler updates
    // m_persistent. Both start as false, so they stay equal in either case.
    m_persistentButton->setChecked(persistent);
}

void LoginForm::draw(const AuthState::Ptr& state) {
    if (state->isRegistered) {
        m_username = state->username;
    }
    // setText() moves the cursor to the end, so equal text is left alone. As m_username follows
    // each edit, a state without a registered user does not disturb a half-typed name.
    if (m_usernameField->text() != m_username) {
        m_usernameField->setText(m_username);
    }
}

// A field of blanks only counts as empty: its saved value would be.
std::optional<QString> LoginForm::checkUsername() const {
    if (m_usernameField->text().trimmed().isEmpty()) {
        return tr("Nutzername benötigt");
    }
    return std::nullopt;
}

std::optional<QString> LoginForm::checkPassword() const {
    if (m_passwordField->text().trimmed().isEmpty()) {
        return tr("Passwort benötigt");
    }
    return std::nullopt;
}

void LoginForm::submit() {
    // Both checks run before either return, so two empty fields get their messages at once; the
    // focus goes to the user name first.
    const std::optional<QString> usernameError = checkUsername();
    const std::optional<QString> passwordError = checkPassword();
    showFieldError(m_usernameError, usernameError);
    showFieldError(m_passwordError, passwordError);
    if (usernameError) {
        m_usernameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (passwordError) {
        m_passwordField->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Blanks at both ends are dropped: " anna " is sent as "anna". The field keeps the blanks
    // until the next draw() finds it different from m_username.
    m_username = m_usernameField->text().trimmed();
    m_bloc.onLogin(m_username, m_passwordField->text().trimmed(), m_persistent);
}

} // namespace quirevo
