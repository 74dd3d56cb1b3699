/*
 * Operates the registration page with mouse and keys, from the login page to the request and back.
 * Input changes the error labels under the fields; a form without errors is sent through the
 * AuthBloc to a fake backend, and the outcome appears in a snack bar. The answer, or the hold on
 * it, has to be set up before the button is pressed. Time limits and the closing of the page
 * depend on a fake clock that the tests move forward themselves.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "case_name.h"
#include "eventually.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "pages/login_page.h"
#include "pages/register_page.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeBackend;
using test::FakeClock;

// Expected under the confirmation field as well when that text is too short. "gehei" with 5
// characters is refused, "geheim1" with 7 is accepted.
const QString kTooShort = u"Ein Passwort muss mindestens 6 Zeichen enthalten"_s;
const QString kMismatch = u"Die Passwörter müssen miteinander übereinstimmen"_s;

// The registration screen as the user reaches it: opened from the login screen.
class RegisterPageTest : public ::testing::Test {
protected:
    RegisterPageTest() {
        // The window owns the navigator from here on, so the plain pointer is not deleted by the
        // fixture.
        window.setCentralWidget(navigator);
        window.resize(700, 900);
        loginPage = new LoginPage(*bloc, clock, std::nullopt);
        navigator->push(loginPage);
        window.show();
        window.activateWindow();
        // A window that is not active gives no keyboard focus, which the focus check on the name
        // field depends on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(loginPage->findChild<QPushButton*>(u"register"_s), Qt::LeftButton);
        // Read right after the click, so the page has to be opened within the click itself. The
        // name check below would notice if the login page were still on top.
        page = navigator->top();
        EXPECT_EQ(page->objectName(), u"registerPage"_s);
    }

    // An answer still on its way reaches the unit before the fake backend goes.
    ~RegisterPageTest() override { EXPECT_TRUE(test::settled(*bloc)); }

    // Searches below the registration page only, so fields of the login page are not found by
    // mistake. The default type suits the input fields; labels and buttons need theirs given.
    template <typename T = QLineEdit>
    T* find(const QString& name) const {
        T* widget = page->findChild<T*>(name);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The null
        // pointer is still returned after the failure.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // The texts under the four fields, in order; empty where a field is fine.
    QStringList errors() const {
        QStringList texts;
        for (const char16_t* name :
             {u"newUsernameError", u"newPasswordError", u"newPasswordConfirmationError", u"newEmailError"}) {
            const auto* label = find<QLabel>(QString::fromUtf16(name));
            // Visibility decides, so a text left in a hidden label does not count as an error.
            texts.append(label->isVisible() ? label->text() : QString());
        }
        return texts;
    }

    void type(const QString& field, const QString& text) {
        QLineEdit* edit = find(field);
        // Replaces the old content by key events, as a user would. The page therefore sees the
        // empty field and each longer text in turn, not just the final one.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // These values pass all four checks, so a test that uses them depends only on the backend's
    // answer.
    void fillValidForm() {
        type(u"newUsername"_s, u"maxmuster"_s);
        type(u"newPassword"_s, u"geheim1"_s);
        type(u"newPasswordConfirmation"_s, u"geheim1"_s);
        type(u"newEmail"_s, u"max@example.org"_s);
    }

    void pressRegister() { QTest::mouseClick(find<QPushButton>(u"submitRegistration"_s), Qt::LeftButton); }

    QString snackText() const {
        // Searched from the window, not from the page, because the bar need not belong to the
        // page. Without a bar the result is empty, the same as for a bar without text.
        const auto* bar = window.findChild<QLabel*>(u"snackBar"_s);
        return bar ? bar->text() : QString();
    }

    // Backend and clock come before the unit that uses them, so they are destroyed after it.
    FakeBackend backend;
    FakeClock clock;
    UnitPtr<AuthBloc> bloc = makeUnit<AuthBloc>(backend, clock);
    QMainWindow window;
    Navigator* navigator = new Navigator;
    // Belongs to the widget tree, like the page below; both pointers are only borrowed.
    LoginPage* loginPage = nullptr;
    QWidget* page = nullptr;
};

TEST_F(RegisterPageTest, EveryFieldShowsItsErrorFromTheStart) {
    // Nothing has been typed yet: the errors stand there from the beginning and do not wait for a
    // first edit or an attempt to send.
    EXPECT_EQ(errors(), QStringList({u"Ein Name braucht mindestens 2 Zeichen"_s, kTooShort, kTooShort,
                                     u"Bitte gebe eine richtige E-Mail Adresse ein"_s}));
    EXPECT_TRUE(find(u"newUsername"_s)->hasFocus());
}

struct Input {
    const char* name;
    QString username;
    QString password;
    QString confirmation;
    QString email;
    // Without a value the password is typed just once.
    std::optional<QString> passwordAfterwards; // typed again after the confirmation
    // One entry for each field in the order of errors(); an empty string means no error. The test
    // also derives from it whether the form may be sent.
    QStringList expectedErrors;
    // Failure messages name the row instead of dumping its bytes.
    friend void PrintTo(const Input& row, std::ostream* os) { *os << row.name; }
};

class RegisterPageChecks : public RegisterPageTest, public ::testing::WithParamInterface<Input> {};

TEST_P(RegisterPageChecks, ErrorsFollowEveryChangeAndOnlyACleanFormIsSent) {
    const Input& c = GetParam();
    type(u"newUsername"_s, c.username);
    type(u"newPassword"_s, c.password);
    type(u"newPasswordConfirmation"_s, c.confirmation);
    type(u"newEmail"_s, c.email);
    if (c.passwordAfterwards) {
        type(u"newPassword"_s, *c.passwordAfterwards);
    }
    EXPECT_EQ(errors(), c.expectedErrors);

    // Set for refused forms too, so a request sent by mistake would get a normal answer and be
    // caught by the checks below.
    backend.reply(204);
    pressRegister();
    // Comes from the expectation, not from the page, so a page that hides an error cannot turn a
    // refused row into an accepted one.
    const bool clean =
        std::all_of(c.expectedErrors.begin(), c.expectedErrors.end(), [](const QString& e) { return e.isEmpty(); });
    if (clean) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 1; }, 3000));
        // The confirmation is checked on the page and not sent. The fixed values fit because Clean
        // is the only row without errors.
        EXPECT_EQ(backend.lastRequest().body(),
                  R"({"name":"maxmuster","password":"geheim1","email":"max@example.org"})");
    } else {
        QCoreApplication::processEvents(); // a login or registration would have been sent by now
        EXPECT_TRUE(backend.sent().isEmpty());
        EXPECT_EQ(snackText(), QString()) << "nothing to announce when nothing is sent";
    }
}

// In PasswordShortenedAfterwards the new text grows from "g" to "geh" and never reaches 6
// characters, so "geheim1" remains the password to compare with and the confirmation shows no
// error. In PasswordChangedAfterwards the text ends as the valid "geheim12", and the untouched
// confirmation gets a mismatch. Changing the password must therefore refresh the error of the
// other field too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterPageChecks,
    ::testing::Values(Input{"Clean",
                            u"maxmuster"_s,
                            u"geheim1"_s,
                            u"geheim1"_s,
                            u"max@example.org"_s,
                            std::nullopt,
                            {QString(), QString(), QString(), QString()}},
                      Input{"FiveCharacterPasswordRefusedInBothFields",
                            u"maxmuster"_s,
                            u"gehei"_s,
                            u"gehei"_s,
                            u"max@example.org"_s,
                            std::nullopt,
                            {QString(), kTooShort, kTooShort, QString()}},
                      Input{"ConfirmationDiffers",
                            u"maxmuster"_s,
                            u"geheim1"_s,
                            u"geheim2"_s,
                            u"max@example.org"_s,
                            std::nullopt,
                            {QString(), QString(), kMismatch, QString()}},
                      // The confirmation is compared with the last valid password, not with a too-short one.
                      Input{"PasswordShortenedAfterwards",
                            u"maxmuster"_s,
                            u"geheim1"_s,
                            u"geheim1"_s,
                            u"max@example.org"_s,
                            u"geh"_s,
                            {QString(), kTooShort, QString(), QString()}},
                      Input{"PasswordChangedAfterwards",
                            u"maxmuster"_s,
                            u"geheim1"_s,
                            u"geheim1"_s,
                            u"max@example.org"_s,
                            u"geheim12"_s,
                            {QString(), QString(), kMismatch, QString()}},
                      Input{"NameWithBlankAndEmailWithoutFullStop",
                            u"max muster"_s,
                            u"geheim1"_s,
                            u"geheim1"_s,
                            u"max@example"_s,
                            std::nullopt,
                            {u"Leerzeichen sind nicht erlaubt"_s, QString(), QString(),
                             u"Bitte gebe eine richtige E-Mail Adresse ein"_s}}),
    test::CaseName());

struct Refusal {
    const char* name;
    int status;
    QString message;
    friend void PrintTo(const Refusal& row, std::ostream* os) { *os << row.name; }
};

class RegisterPageRefused : public RegisterPageTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RegisterPageRefused, ShowsTheStatusMessageAndKeepsTheForm) {
    fillValidForm();
    // The body is not expected on screen; the message depends on the status alone.
    backend.reply(GetParam().status, "refused");
    pressRegister();
    // Checked straight after the click, before the event loop can bring the answer, so the
    // progress message has to be shown at once.
    EXPECT_EQ(snackText(), u"Registriert neuen Nutzer..."_s);
    ASSERT_TRUE(test::becomes([&] { return snackText(); }, GetParam().message));
    // After a refusal the user stays on the page and can correct the input without typing
    // everything again.
    EXPECT_EQ(navigator->top(), page);
    EXPECT_EQ(find(u"newUsername"_s)->text(), u"maxmuster"_s);
    EXPECT_EQ(find(u"newPassword"_s)->text(), u"geheim1"_s);
}

// 470 and 471 have messages of their own, and 400 and 499 fall back to the unknown error. The
// server message begins at 500, so the rows 499 and 500 mark the border.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterPageRefused,
    ::testing::Values(Refusal{"NameTaken", 470, u"Dieser Nutzername ist schon vergeben"_s},
                      Refusal{"ForbiddenCharacters", 471,
                              u"Nutzername oder Passwort enthält unerlaubte Zeichen oder ist zu lang (> 32 Zeichen)"_s},
                      Refusal{"OtherClientError", 400, u"Unbekannter Fehler aufgetreten"_s},
                      Refusal{"JustBelowServerErrors", 499, u"Unbekannter Fehler aufgetreten"_s},
                      Refusal{"ServerError", 500, u"Serverfehler - Bitte versuche es in einer Minute noch mal"_s},
                      Refusal{"Unavailable", 503, u"Serverfehler - Bitte versuche es in einer Minute noch mal"_s}),
    test::CaseName());

TEST_F(RegisterPageTest, TimeOutCountsAsUnknownError) {
    fillValidForm();
    // Keeps the answer back, so that the time limit is what ends the attempt.
    const auto held = backend.hold();
    pressRegister();
    // The clock may move only when the call is under way; moved earlier, it would not count
    // towards the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->isWaiting(); }, 3000));
    clock.advance(AuthBloc::kCallLimit);
    ASSERT_TRUE(test::becomes([&] { return snackText(); }, u"Unbekannter Fehler aufgetreten"_s));
    held->fail(u"answered after giving up"_s); // the call itself ends too
}

TEST_F(RegisterPageTest, ASecondAttemptGetsItsOwnMessage) {
    fillValidForm();
    backend.reply(470);
    pressRegister();
    ASSERT_TRUE(test::becomes([&] { return snackText(); }, u"Dieser Nutzername ist schon vergeben"_s));

    // A different status on purpose: with the same message the second wait would be satisfied by
    // what the first attempt left on screen.
    backend.reply(500);
    pressRegister();
    ASSERT_TRUE(
        test::becomes([&] { return snackText(); }, u"Serverfehler - Bitte versuche es in einer Minute noch mal"_s));
}

TEST_F(RegisterPageTest, SuccessClosesThePageAfterTwoSecondsAndTheLoginFormHasTheName) {
    type(u"newUsername"_s, u"neuling"_s);
    type(u"newPassword"_s, u"geheim1"_s);
    type(u"newPasswordConfirmation"_s, u"geheim1"_s);
    type(u"newEmail"_s, u"neu@example.org"_s);
    backend.reply(204);
    pressRegister();
    // The two seconds begin with the success, so the clock must not be moved before this message
    // is there.
    ASSERT_TRUE(test::becomes([&] { return snackText(); }, u"Registrierung erfolgreich"_s));

    // Steps to 1999 ms and then to 2000 ms, to pin the delay exactly. Depth 2 is the login page
    // with the registration page on top, and depth 1 is the login page alone.
    clock.advance(1999ms);
    EXPECT_EQ(navigator->depth(), 2) << "the page waits for the message to go";
    clock.advance(1ms);
    ASSERT_TRUE(test::becomes([&] { return navigator->depth(); }, 1));
    // The new name is handed back to the login page, so the user does not type it a second time.
    EXPECT_EQ(loginPage->findChild<QLineEdit*>(u"username"_s)->text(), u"neuling"_s);
}

TEST_F(RegisterPageTest, EyeButtonsShowEachPasswordOnItsOwn) {
    auto* password = find(u"newPassword"_s);
    auto* confirmation = find(u"newPasswordConfirmation"_s);
    auto* passwordEye = find<QToolButton>(u"showPassword"_s);
    auto* confirmationEye = find<QToolButton>(u"showPasswordConfirmation"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);

    // After each press both fields are checked, so a button that acted on the wrong field or on
    // both would be noticed.
    QTest::mouseClick(passwordEye, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);

    // The second button is worked with the space bar, which shows that it can be used without a
    // mouse.
    confirmationEye->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirmationEye, Qt::Key_Space);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Normal);

    // A second press hides the password again and leaves the other field readable.
    QTest::mouseClick(passwordEye, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmation->echoMode(), QLineEdit::Normal);
}

TEST_F(RegisterPageTest, BackButtonReturnsToTheLoginScreenWithoutRegistering) {
    fillValidForm();
    QTest::mouseClick(find<QToolButton>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 1);
    // Gives a request that was queued by mistake the chance to go out before the backend is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.sent().isEmpty());
}

} // namespace
} // namespace quirevo
