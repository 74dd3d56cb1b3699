#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "pages/login_page.h"
#include "widgets/key_conventions.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeBackend;
using test::FakeClock;

class LoginPageTest : public ::testing::Test {
protected:
    LoginPageTest() {
        installKeyConventions(); // as the app shell does
        window.setCentralWidget(navigator);
        window.resize(700, 900);
        bloc->listen(&context, [this](const AuthState::Ptr& s) { states.push_back(s); });
    }

    void open(std::optional<QString> message = std::nullopt) {
        page = new LoginPage(*bloc, clock, std::move(message));
        navigator->push(page);
        window.show();
        window.activateWindow();
        // Widgets get keyboard focus only in an active window, and several tests check or use the
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // An answer still on its way reaches the unit before the fake backend goes.
    ~LoginPageTest() override { EXPECT_TRUE(test::settled(*bloc)); }

    template <typename T>
    T* find(const QString& name) const {
        T* widget = page->findChild<T*>(name);
        // Names the missing widget in the failure and still returns null; the check doesn't end
        // the test.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* username() const { return find<QLineEdit>(u"username"_s); }
    QLineEdit* password() const { return find<QLineEdit>(u"password"_s); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }

    // The "user:password" pair the last login sent.
    QString sentCredentials() const {
        // Skips the six characters of "Basic " and decodes the rest: "Basic ZGVtbzp4" becomes
        // "demo:x". Without the header the result is an empty string.
        const QString header = backend.lastRequest().header(u"Authorization"_s).value_or(QString());
        return QString::fromUtf8(QByteArray::fromBase64(header.mid(6).toLatin1()));
    }

    static QString snackText(QWidget* anyWidget) {
        // The bar is searched from the window down, so it is found whichever widget is passed in.
        // No bar and a bar without text both give an empty string.
        const auto* bar = anyWidget->window()->findChild<QLabel*>(u"snackBar"_s);
        return bar ? bar->text() : QString();
    }

    // The order of these fields matters. The unit is built from `backend` and `clock`, so they
    // come first; destruction runs backwards, so the window deletes the navigator and its pages
    // while the unit and the clock still exist.
    FakeBackend backend;
    FakeClock clock;
    UnitPtr<AuthBloc> bloc = makeUnit<AuthBloc>(backend, clock);
    QObject context;
    std::vector<AuthState::Ptr> states;
    QMainWindow window;
    Navigator* navigator = new Navigator;
    LoginPage* page = nullptr;
};

enum class Submit { loginButton, enterInUsername, enterInPassword, enterOnLoginButton };
enum class Toggle { none, mouse, keyboard, mouseTwice };

struct Submission {
    const char* name;
    QString username;
    QString password;
    Submit submit;
    Toggle toggle;
    QString expectedCredentials;
    // Follows from `toggle`: the choice starts off, so one toggle by mouse or keyboard gives true,
    // and none or two give false.
    bool expectedPersistent;
    // Failure messages name the row instead of dumping its bytes.
    friend void PrintTo(const Submission& row, std::ostream* os) { *os << row.name; }
};

class LoginPageSubmits : public LoginPageTest, public ::testing::WithParamInterface<Submission> {};

TEST_P(LoginPageSubmits, TrimmedCredentialsAndTheRememberChoiceReachTheAuthorizedState) {
    const Submission& c = GetParam();
    open();
    QTest::keyClicks(username(), c.username);
    QTest::keyClicks(password(), c.password);
    QPushButton* persistent = button(u"persistent"_s);
    switch (c.toggle) {
    case Toggle::none:
        break;
    case Toggle::mouse:
        QTest::mouseClick(persistent, Qt::LeftButton);
        break;
    case Toggle::keyboard:
        persistent->setFocus(Qt::TabFocusReason);
        QTest::keyClick(persistent, Qt::Key_Space);
        break;
    case Toggle::mouseTwice:
        QTest::mouseClick(persistent, Qt::LeftButton);
        QTest::mouseClick(persistent, Qt::LeftButton);
        break;
    }

    backend.replyJson(200, "\"dG9rZW4=\"");
    switch (c.submit) {
    case Submit::loginButton:
        QTest::mouseClick(button(u"login"_s), Qt::LeftButton);
        break;
    case Submit::enterInUsername:
        QTest::keyClick(username(), Qt::Key_Return);
        break;
    case Submit::enterInPassword:
        QTest::keyClick(password(), Qt::Key_Enter);
        break;
    case Submit::enterOnLoginButton:
        // From the password field Tab reaches "Login merken", then "Login".
        password()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(password(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button(u"login"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.empty() && states.back()->isAuthorized; }, 3000));
    ASSERT_EQ(backend.sent().size(), 1);
    EXPECT_EQ(sentCredentials(), c.expectedCredentials);
    EXPECT_EQ(states.back()->persistent, c.expectedPersistent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginPageSubmits,
    ::testing::Values(Submission{"TrailingBlankOfThePasswordDropped", u"demo"_s, u"geheim "_s, Submit::loginButton,
                                 Toggle::none, u"demo:geheim"_s, false},
                      Submission{"BlanksAroundTheNameDropped", u"  demo "_s, u"geheim"_s, Submit::enterInPassword,
                                 Toggle::mouse, u"demo:geheim"_s, true},
                      Submission{"InnerBlanksKept", u"demo"_s, u" pin 12 "_s, Submit::enterInUsername, Toggle::keyboard,
                                 u"demo:pin 12"_s, true},
                      Submission{"RememberTurnedOnAndOffAgain", u"demo"_s, u"geheim"_s, Submit::loginButton,
                                 Toggle::mouseTwice, u"demo:geheim"_s, false},
                      Submission{"EnterOnTheFocusedLoginButton", u"demo"_s, u"geheim"_s, Submit::enterOnLoginButton,
                                 Toggle::keyboard, u"demo:geheim"_s, true}),
    test::CaseName());

struct Missing {
    const char* name;
    QString username;
    QString password;
    // `nullopt` means the label must stay hidden; a text means it must be visible with exactly
    // that wording.
    std::optional<QString> usernameError;
    std::optional<QString> passwordError;
    friend void PrintTo(const Missing& row, std::ostream* os) { *os << row.name; }
};

class LoginPageRefuses : public LoginPageTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(LoginPageRefuses, ShowsTheTextUnderTheFieldAndSendsNothing) {
    const Missing& c = GetParam();
    open();
    QTest::keyClicks(username(), c.username);
    QTest::keyClicks(password(), c.password);
    QTest::mouseClick(button(u"login"_s), Qt::LeftButton);
    QCoreApplication::processEvents(); // a login or registration would have been sent by now

    EXPECT_TRUE(backend.sent().isEmpty());
    EXPECT_TRUE(states.empty()) << "no busy state, no login";
    // Both labels are checked in each case, so an error under the field that was filled in
    // correctly fails too.
    for (const auto& [name, expected] :
         {std::pair{u"usernameError"_s, c.usernameError}, std::pair{u"passwordError"_s, c.passwordError}}) {
        const auto* error = find<QLabel>(name);
        EXPECT_EQ(error->isVisible(), expected.has_value()) << name.toStdString();
        if (expected) {
            EXPECT_EQ(error->text(), *expected);
        }
    }
}

// A password of three blanks counts as empty, since it is trimmed before the check.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginPageRefuses,
    ::testing::Values(Missing{"EmptyPassword", u"demo"_s, QString(), std::nullopt, u"Passwort benötigt"_s},
                      Missing{"BlanksOnlyPassword", u"demo"_s, u"   "_s, std::nullopt, u"Passwort benötigt"_s},
                      Missing{"EmptyName", QString(), u"geheim"_s, u"Nutzername benötigt"_s, std::nullopt},
                      Missing{"BothEmpty", QString(), QString(), u"Nutzername benötigt"_s, u"Passwort benötigt"_s}),
    test::CaseName());

TEST_F(LoginPageTest, ErrorGoesWhenTheFieldIsFilledAndTheNextEnterLogsIn) {
    open();
    QTest::keyClicks(username(), u"demo"_s);
    // Return with an empty password doesn't submit: it shows the error and moves the cursor to the
    // password field.
    QTest::keyClick(username(), Qt::Key_Return);
    EXPECT_TRUE(find<QLabel>(u"passwordError"_s)->isVisible());
    EXPECT_TRUE(password()->hasFocus()) << "the field that needs input gets the cursor";

    // A single character is enough to hide the error, without another attempt to log in.
    QTest::keyClicks(password(), u"x"_s);
    EXPECT_FALSE(find<QLabel>(u"passwordError"_s)->isVisible());
    backend.replyJson(200, "\"dG9r\"");
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 1; }, 3000));
    EXPECT_EQ(sentCredentials(), u"demo:x"_s);
}

TEST_F(LoginPageTest, UserNameHasTheKeyboardWhenTheScreenAppearsAndAfterRegistrationCloses) {
    open();
    ASSERT_TRUE(test::eventually([&] { return username()->hasFocus(); }));
    // The keys go to whichever widget has the focus, so the text arrives in the name field only if
    // that field really holds it.
    QTest::keyClicks(window.focusWidget(), u"demo"_s);
    EXPECT_EQ(username()->text(), u"demo"_s);

    QTest::mouseClick(button(u"register"_s), Qt::LeftButton);
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top()->objectName(), u"registerPage"_s);
    // Escape closes the registration screen, and the focus must return to the name field without a
    // click.
    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(navigator->depth(), 1);
    ASSERT_TRUE(test::eventually([&] { return username()->hasFocus(); }));
}

struct Message {
    const char* name;
    // True puts another screen over the page at 999 ms, just before the message is due.
    bool coveredBeforeOneSecond;
    bool expectShown;
    friend void PrintTo(const Message& row, std::ostream* os) { *os << row.name; }
};

class LoginPageMessage : public LoginPageTest, public ::testing::WithParamInterface<Message> {};

TEST_P(LoginPageMessage, AppearsOneSecondAfterCreationOnlyWhileThePageIsShown) {
    const QString text = u"Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden"_s;
    open(text);
    // 999 ms plus the 1 ms below make exactly one second, so the message is tested on both sides
    // of its due time.
    clock.advance(999ms);
    EXPECT_EQ(snackText(page), QString()) << "too early";
    if (GetParam().coveredBeforeOneSecond) {
        navigator->push(new QWidget);
    }
    clock.advance(1ms);
    if (GetParam().expectShown) {
        EXPECT_EQ(snackText(page), text);
        EXPECT_EQ(window.findChild<SnackBar*>(u"snackBar"_s)->duration(), 3s);
        EXPECT_TRUE(username()->hasFocus()) << "the message must not take the keyboard";
        clock.advance(3s);
        EXPECT_EQ(snackText(page), QString()) << "shown for three seconds";
        return;
    }
    EXPECT_EQ(snackText(page), QString());
    // Once the page is back (the registration screen closed), the message it carries shows, once.
    navigator->pop();
    // The message was held back while the page was covered, and it appears on return without the
    // clock moving.
    ASSERT_TRUE(test::becomes([&] { return snackText(page); }, text));
    clock.advance(3s);
    // After the bar's three seconds the page is covered and shown once more. The message must not
    // come back, as it has been used up.
    navigator->push(new QWidget);
    navigator->pop();
    QCoreApplication::processEvents();
    EXPECT_EQ(snackText(page), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginPageMessage,
                         ::testing::Values(Message{"Shown", false, true}, Message{"CoveredMeanwhile", true, false}),
                         test::CaseName());

TEST_F(LoginPageTest, RegisteredStateFillsInTheNewName) {
    open();
    QTest::keyClicks(username(), u"alt"_s);
    backend.reply(204);
    // The registration goes straight to the unit, without its screen: the page must pick up the
    // new name from the state and replace the typed "alt".
    bloc->onRegister(u"neu"_s, u"geheim1"_s, u"neu@example.org"_s);
    ASSERT_TRUE(test::becomes([&] { return username()->text(); }, u"neu"_s));

    // Later states keep the name until the user types.
    backend.reply(401);
    // The refused login publishes a further state, which must leave the name in the field
    // untouched.
    bloc->onLogin(u"neu"_s, u"falsch"_s, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.back()->isException; }, 3000));
    EXPECT_EQ(username()->text(), u"neu"_s);
}

TEST_F(LoginPageTest, AFormCreatedInTheRegisteredStateStartsWithTheNewName) {
    backend.reply(204);
    bloc->onRegister(u"neu"_s, u"geheim1"_s, u"neu@example.org"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.empty(); }, 3000));
    // Opened only after the registration has finished, so there is no state change left to react
    // to: the form must read the unit's current state when it is created.
    open();
    EXPECT_EQ(username()->text(), u"neu"_s);
}

TEST_F(LoginPageTest, RegisterButtonMovesUpWhileAMessageWouldCoverIt) {
    open();
    QPushButton* registerButton = button(u"register"_s);
    const QRect before = registerButton->geometry();
    SnackBar* bar = showSnackBar(page, clock, u"Hallo"_s, 300ms);
    // The bar's position is relative to the window and the button's to the page, so the bar's top
    // is converted before the two are compared.
    const auto barTop = [&] { return page->mapFrom(&window, bar->geometry().topLeft()).y(); };
    ASSERT_TRUE(test::eventually([&] { return registerButton->geometry().bottom() < barTop(); }));
    // The bar runs on the fake clock and stays until this step, however long the button takes to
    // move. Afterwards the button must be back at its exact old geometry.
    clock.advance(300ms);
    ASSERT_TRUE(test::becomes([&] { return registerButton->geometry(); }, before));
}

TEST_F(LoginPageTest, HelpButtonAsksTheOwnerForTheGuide) {
    open();
    // The page only emits the signal and opens no guide itself, so one click must give one
    // emission.
    QSignalSpy help(page, &LoginPage::helpRequested);
    QTest::mouseClick(find<QToolButton>(u"help"_s), Qt::LeftButton);
    EXPECT_EQ(help.count(), 1);
}

} // namespace
} // namespace quirevo
