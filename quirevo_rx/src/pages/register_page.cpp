#include "register_page.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/auth_bloc.h"
#include "form_fields.h"
#include "string_sanitization.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/page_top_bar.h"
#include "widgets/painted_icons.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kMaxFormWidth = 420;
// The messages of both password checks spell out the 6, so they have to change together with this
// value.
constexpr int kMinPasswordLength = 6;
constexpr auto kMessageTime = 2s;

const QColor kEyeOn(0x03, 0xA9, 0xF4);  // light blue: the input is readable
const QColor kEyeOff(0x9E, 0x9E, 0x9E); // grey: the input is hidden

// The two special codes have to be tested before the range. Everything else below 500 is an
// unknown error, including the 0 that onAuthState() passes when a state has no error object; 503
// gives the server message.
QString messageFor(int status) {
    if (status == 470) {
        return RegisterPage::tr("Dieser Nutzername ist schon vergeben");
    }
    if (status == 471) {
        return RegisterPage::tr("Nutzername oder Passwort enthält unerlaubte Zeichen oder ist zu lang (> 32 Zeichen)");
    }
    if (status < 500) {
        return RegisterPage::tr("Unbekannter Fehler aufgetreten");
    }
    return RegisterPage::tr("Serverfehler - Bitte versuche es in einer Minute noch mal");
}

// Keeps an eye button at the inner end of its line edit.
class EyePlacer final : public QObject {
public:
    // The eye owns its placer, so the filter object lives as long as the button it moves. The
    // position is in the field's coordinates, which requires the eye to be the field's child.
    EyePlacer(QLineEdit* field, QToolButton* eye)
        : QObject(eye)
        , m_field(field)
        , m_eye(eye) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            // A square as high as the eye's size hint, 6 pixels from the right edge and centred
            // vertically: in a field of 300 by 40 with a hint of 28 it sits at x 266, y 6.
            const int side = m_eye->sizeHint().height();
            m_eye->setGeometry(m_field->width() - side - 6, (m_field->height() - side) / 2, side, side);
        }
        // The event is only observed; false lets the field handle it as usual.
        return false;
    }

private:
    QLineEdit* m_field;
    QToolButton* m_eye;
};

} // namespace

RegisterPage::RegisterPage(AuthBloc& bloc, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_clock(clock) {
    setObjectName(u"registerPage"_s);

    auto* topBar = new PageTopBar(tr("Registrieren"), PageTopBar::Back::shown, this);
    connect(topBar, &PageTopBar::backRequested, this, &RegisterPage::closePage);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(16);

    column->addWidget(buildCard(content), 0, Qt::AlignHCenter);
    column->addWidget(buildButton(content), 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addWidget(scroll, 1);
    connectFields();

    validate();
    listenToAuth();
}

QWidget* RegisterPage::buildCard(QWidget* content) {
    auto* card = makeCard(content, kMaxFormWidth);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(4);

    const auto add = [&](const QString& name, const QString& label, const QString& hint) {
        const FormField f = addFormField(card, cardLayout, name, label);
        f.field->setPlaceholderText(hint);
        cardLayout->addSpacing(8);
        return Field{f.field, f.error};
    };
    m_username = add(u"newUsername"_s, tr("Benutzername"), tr("z. B. maxmuster"));
    m_password = add(u"newPassword"_s, tr("Passwort"), QString());
    m_confirmation = add(u"newPasswordConfirmation"_s, tr("Passwort bestätigen"), QString());
    m_email = add(u"newEmail"_s, tr("E-Mail"), tr("z. B. max.muster@example.org"));
    m_username.edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email.edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addEyeButton(m_password.edit, u"showPassword"_s);
    addEyeButton(m_confirmation.edit, u"showPasswordConfirmation"_s);
    return card;
}

QPushButton* RegisterPage::buildButton(QWidget* content) {
    m_registerButton = new QPushButton(tr("Registrieren"), content);
    m_registerButton->setObjectName(u"submitRegistration"_s);
    m_registerButton->setAccessibleName(tr("Registrieren"));
    m_registerButton->setProperty("filled", true);
    m_registerButton->setMinimumHeight(44);
    m_registerButton->setMinimumWidth(200);
    m_registerButton->setCursor(Qt::PointingHandCursor);
    connect(m_registerButton, &QPushButton::clicked, this, &RegisterPage::onPressedButton);
    return m_registerButton;
}

// Every edit checks the form again; Enter in any field submits it, Escape closes the screen.
void RegisterPage::connectFields() {
    for (const Field* f : {&m_username, &m_password, &m_confirmation, &m_email}) {
        connect(f->edit, &QLineEdit::textChanged, this, [this] {
            validate();
            listenToAuth();
        });
        connect(f->edit, &QLineEdit::returnPressed, this, &RegisterPage::onPressedButton);
    }
    // The back keys are the window's (Navigator::takeWindowBack); Escape closes the screen too.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &RegisterPage::closePage);
    setFocusProxy(m_username.edit);
}

QToolButton* RegisterPage::addEyeButton(QLineEdit* field, const QString& name) {
    QToolButton* eye = makeIconButton(field, name, icons::eye(false, kEyeOff), 20, tr("Passwort anzeigen"));
    eye->setCheckable(true);
    eye->setCursor(Qt::ArrowCursor);
    // The colour of the eye tells its state; a pressed-in panel around it would only add noise.
    eye->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    new EyePlacer(field, eye);
    QMargins margins = field->textMargins();
    // Keeps typed text from running under the eye, which lies on top of the field.
    margins.setRight(margins.right() + 30);
    field->setTextMargins(margins);
    field->setEchoMode(QLineEdit::Password);
    // Toggling the eye counts as doing something on the page, so it takes up listening like an
    // edit does.
    connect(eye, &QToolButton::toggled, this, [this, field, eye](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(shown ? icons::eye(true, kEyeOn) : icons::eye(false, kEyeOff));
        listenToAuth();
    });
    return eye;
}

// Besides checking, this stores the value for checkConfirmation(). A password that is too short is
// not stored: after "secret1" and then "abc" the confirmation is still compared with "secret1",
// while the password's own error keeps the form from being sent.
std::optional<QString> RegisterPage::checkPassword(const QString& text) {
    if (text.size() < kMinPasswordLength) {
        return tr("Ein Passwort muss mindestens 6 Zeichen enthalten");
    }
    m_rememberedPassword = text;
    return std::nullopt;
}

std::optional<QString> RegisterPage::checkConfirmation(const QString& text) const {
    // Length comes before equality, so "abc" in both fields gets the length message here too.
    if (text.size() < kMinPasswordLength) {
        return tr("Ein Passwort muss mindestens 6 Zeichen enthalten");
    }
    if (text != m_rememberedPassword) {
        return tr("Die Passwörter müssen miteinander übereinstimmen");
    }
    return std::nullopt;
}

// Relies on the entries of a braced list being evaluated from left to right. Returns null when all
// four checks pass.
QLineEdit* RegisterPage::validate() {
    // In this order: the password check remembers the value that the confirmation is compared with.
    const std::pair<const Field*, std::optional<QString>> results[] = {
        {&m_username, onValidateUsername(m_username.edit->text())},
        {&m_password, checkPassword(m_password.edit->text())},
        {&m_confirmation, checkConfirmation(m_confirmation.edit->text())},
        {&m_email, validateEmail(m_email.edit->text())},
    };
    QLineEdit* firstFailing = nullptr;
    for (const auto& [field, error] : results) {
        showFieldError(field->error, error);
        // The first failure in the order of the form wins: with password and e-mail both wrong,
        // the focus will go to the password.
        if (error && !firstFailing) {
            firstFailing = field->edit;
        }
    }
    return firstFailing;
}

void RegisterPage::onPressedButton() {
    // Before onRegister(), so that the page is listening again when the answer to this attempt
    // arrives.
    listenToAuth();
    if (QLineEdit* failing = validate()) {
        failing->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_bloc.onRegister(m_username.edit->text(), m_password.edit->text(), m_email.edit->text());
    showSnackBar(this, m_clock, tr("Registriert neuen Nutzer..."), kMessageTime);
}

// After a failure the page stops listening until the user does something on it again, so a
// message belongs to an attempt made from this page.
void RegisterPage::listenToAuth() {
    // Called on each edit, so the test for 0 keeps a second listener, and with it doubled
    // messages, from being added.
    if (m_listening == 0) {
        m_listening = m_bloc.listen(this, [this](const AuthState::Ptr& state) { onAuthState(state); });
    }
}

void RegisterPage::onAuthState(const AuthState::Ptr& state) {
    if (state->isRegistered) {
        SnackBar* message = showSnackBar(this, m_clock, tr("Registrierung erfolgreich"), kMessageTime);
        // The page stays until the message is dismissed, and closePage() then leaves it.
        connect(message, &SnackBar::dismissed, this, &RegisterPage::closePage);
        return;
    }
    if (state->isException) {
        // The number is cleared together with the listener; otherwise listenToAuth() would take
        // the page as still listening and the next answer would not show.
        m_bloc.unlisten(m_listening);
        m_listening = 0;
        showSnackBar(this, m_clock, messageFor(state->error ? state->error->statusCode() : 0), kMessageTime);
    }
}

void RegisterPage::closePage() {
    Navigator* navigator = Navigator::of(this);
    // Pops only while this page is on top. The user may go back while the success message is still
    // showing, and its dismissal must not then close the page underneath.
    if (navigator && navigator->top() == this) {
        navigator->pop();
    }
}

} // namespace quirevo
