#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auth/auth_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "pages/settings/account_dialogs.h"
#include "pages/settings/advanced_settings_page.h"
#include "pages/settings/appearance_settings_page.h"
#include "pages/settings/client_type_icon.h"
#include "pages/settings/default_options_dialog.h"
#include "pages/settings/diagnostics_page.h"
#include "pages/settings/language_settings_page.h"
#include "pages/settings/printing_settings_page.h"
#include "pages/settings/security_settings_page.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tile.h"
#include "pages/settings/token_list_model.h"
#include "pages/settings/token_tile.h"
#include "pages/settings/user_settings_page.h"
#include "run_task.h"
#include "session_screen_fixture.h"
#include "session_settled.h"
#include "snack_bar_log.h"
#include "tokens/tokens_bloc.h"
#include "widgets/snack_bar.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The credit is in cents: 250 is shown as 2.50€. A card of 0 stands for an account without a card.
// The name, address, id and PIN are fixed, and several tests below compare them literally, so
// changing one here means changing those expectations too.
QByteArray userJson(qint64 card, qint64 credit = 250) {
    return R"({"name":"demo","email":"demo@example.org","id":42,"card":)" + QByteArray::number(card) +
           R"(,"pin":1234,"credit":)" + QByteArray::number(credit) + R"(,"tokens":1,"token_id":1})";
}

// Holds the answers that most of the settings tests share. Password changes and redeemed codes
// both land in sentBodies, so a test that does both finds the bodies mixed, in the order they were
// sent.
class SettingsTest : public test::SessionScreenTest {
protected:
    // The routes are in place before startSession, which already loads the user. A test may
    // register the same method and path again, as AccountCard does for the account, and the later
    // answer is the one given.
    SettingsTest() {
        backend.on(u"GET"_s, u"/user"_s, 200, userJson(81234567));
        backend.on(u"PUT"_s, u"/user/password"_s, [this](const ApiRequest& request) {
            sentBodies.append(request.body());
            return ApiResponse(204, {});
        });
        backend.on(u"POST"_s, u"/journal"_s, [this](const ApiRequest& request) {
            sentBodies.append(request.body());
            return ApiResponse(204, {});
        });
        backend.on(u"GET"_s, u"/journal"_s, 200, "[]");
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, "0");
    }

    // Opens without blocking: open() returns at once, where exec() would run its own event loop
    // and the test could not go on to fill in the fields.
    template <class Dialog>
    Dialog* openDialog(Dialog* dialog) {
        // A closed dialog is deleted, so the returned pointer must not be used after a confirm or
        // close that succeeds. A test that has to look afterwards keeps a QPointer.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    // Null when the dialog has no line edit of that name; callers use the result directly, so a
    // renamed field crashes the test rather than failing an expectation.
    static QLineEdit* field(QWidget* dialog, const QString& name) { return dialog->findChild<QLineEdit*>(name); }
    // The error label is found by the field's name plus "Error", so "newPassword" leads to
    // "newPasswordError". An empty result means no label, a hidden one or one without text.
    // isHidden() looks at the label's own state and, unlike isVisible(), does not depend on the
    // dialog being on screen.
    static QString error(QWidget* dialog, const QString& name) {
        auto* label = dialog->findChild<QLabel*>(name + u"Error"_s);
        return label && !label->isHidden() ? label->text() : QString();
    }

    QList<QByteArray> sentBodies;
};

struct PasswordCase {
    const char* name;
    QString old;
    QString first;
    QString second;
    QString oldError;
    QString newError;
    bool sent;
    QString confirmationError = {};
};

// Mixes in WithParamInterface because SettingsTest is already a testing::Test; TestWithParam would
// bring in a second one.
class PasswordRules : public SettingsTest, public testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordRules, SendOnlyWhatPassesAndMatches) {
    startSession();
    auto* dialog = openDialog(new ChangePasswordDialog(user(), &window));
    QPointer<QDialog> alive(dialog);
    field(dialog, u"oldPassword"_s)->setText(GetParam().old);
    field(dialog, u"newPassword"_s)->setText(GetParam().first);
    field(dialog, u"newPasswordConfirmation"_s)->setText(GetParam().second);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    ASSERT_TRUE(test::settled(user()));
    if (GetParam().sent) {
        ASSERT_EQ(sentBodies.size(), 1);
        const auto body = nlohmann::json::parse(sentBodies.first().toStdString());
        EXPECT_EQ(body["password"]["old"], GetParam().old.toStdString());
        EXPECT_EQ(body["password"]["new"], GetParam().first.toStdString());
        EXPECT_TRUE(test::eventually([&] { return !alive || !alive->isVisible(); })) << "closes";
        return;
    }
    EXPECT_TRUE(sentBodies.isEmpty());
    ASSERT_TRUE(alive && alive->isVisible()) << "stays open";
    EXPECT_EQ(error(dialog, u"oldPassword"_s), GetParam().oldError);
    EXPECT_EQ(error(dialog, u"newPassword"_s), GetParam().newError);
    EXPECT_EQ(error(dialog, u"newPasswordConfirmation"_s), GetParam().confirmationError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRules,
    testing::Values(PasswordCase{"SixCharacters", u"alt"_s, u"sechs6"_s, u"sechs6"_s, {}, {}, true},
                    PasswordCase{"FiveCharacters",
                                 u"alt"_s,
                                 u"fuenf"_s,
                                 u"fuenf"_s,
                                 {},
                                 u"Das neue Passwort sollte länger als 5 Zeichen sein"_s,
                                 false,
                                 u"Das neue Passwort sollte länger als 5 Zeichen sein"_s},
                    PasswordCase{
                        "NoOldPassword", {}, u"sechs6"_s, u"sechs6"_s, u"Altes Passwort benötigt"_s, {}, false},
                    PasswordCase{"DifferentConfirmation",
                                 u"alt"_s,
                                 u"sechs6"_s,
                                 u"sechs7"_s,
                                 {},
                                 {},
                                 false,
                                 u"Die Passwörter müssen miteinander übereinstimmen"_s},
                    PasswordCase{"ThirtyTwoCharacters", u"alt"_s, QString(32, u'x'), QString(32, u'x'), {}, {}, true},
                    PasswordCase{"ThirtyThreeCharacters",
                                 u"alt"_s,
                                 QString(33, u'x'),
                                 QString(33, u'x'),
                                 {},
                                 u"Das neue Passwort darf höchstens 32 Zeichen lang sein"_s,
                                 false,
                                 u"Das neue Passwort darf höchstens 32 Zeichen lang sein"_s},
                    // The login form drops blanks at the ends: such a password could not be typed there.
                    PasswordCase{"TrailingBlank",
                                 u"alt"_s,
                                 u"sechs6 "_s,
                                 u"sechs6 "_s,
                                 {},
                                 u"Das neue Passwort darf nicht mit einem Leerzeichen beginnen oder enden"_s,
                                 false,
                                 u"Das neue Passwort darf nicht mit einem Leerzeichen beginnen oder enden"_s},
                    PasswordCase{"BlankInside", u"alt"_s, u"sechs 6"_s, u"sechs 6"_s, {}, {}, true}),
    test::CaseName());

struct PasswordAnswerCase {
    const char* name;
    int status; // 0: the exchange fails without an answer
    bool changed;
    QString field; // where the dialog says it; empty: its status line
    QString message;
};

class PasswordAnswers : public SettingsTest, public testing::WithParamInterface<PasswordAnswerCase> {};

// The login ends only after the service has changed the password: a logout sent earlier would
// revoke the token the change travels with. Any other answer is said and the login stays.
TEST_P(PasswordAnswers, TheLoginEndsOnlyAfterTheChangeWasAnswered) {
    const PasswordAnswerCase& c = GetParam();
    backend.on(u"PUT"_s, u"/user/password"_s, [&c](const ApiRequest&) -> ApiResponse {
        if (c.status == 0) {
            throw NetworkError(u"connection refused"_s, Unreached::Refused);
        }
        return ApiResponse(c.status, c.status == 204 ? QByteArray() : QByteArray("{}"));
    });
    backend.on(u"POST"_s, u"/user/logout"_s, 205);
    test::runTask(store.insertToken(u"dG9rZW4="_s));
    startSession();
    // The stored login, as at a start.
    ASSERT_TRUE(test::eventually([&] { return units().auth.state()->isAuthorized; }));
    ASSERT_TRUE(test::sessionSettled(units()));
    ASSERT_TRUE(test::settled(user()));
    test::SnackBarLog messages(window);
    auto* page = push(new UserSettingsPage(scope, units()));
    page->showPasswordDialog();
    QPointer<ChangePasswordDialog> dialog = window.findChild<ChangePasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    field(dialog, u"oldPassword"_s)->setText(u"alt-PW"_s);
    field(dialog, u"newPassword"_s)->setText(u"sechs6"_s);
    field(dialog, u"newPasswordConfirmation"_s)->setText(u"sechs6"_s);

    backend.hold(u"PUT"_s, u"/user/password"_s);
    dialog->confirm();
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"PUT /user/password"_s) == 1; }));
    test::drainEvents();
    // A failed exchange ends at once here; an answer waits while it is held.
    if (c.status != 0) {
        EXPECT_TRUE(dialog->isWaiting());
        EXPECT_FALSE(dialog->findChild<QPushButton*>(u"confirmButton"_s)->isEnabled());
        EXPECT_EQ(dialog->findChild<QLabel*>(u"passwordChangeStatus"_s)->text(), u"Das Passwort wird geändert…"_s);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog && dialog->isVisible()) << "stays while the change is on its way";
    }
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), 0) << "no logout before the answer";

    backend.release();
    if (c.changed) {
        EXPECT_TRUE(test::eventually([&] { return units().auth.state()->isUnauthorized; }))
            << units().auth.state()->toString().toStdString();
        EXPECT_TRUE(test::eventually([&] { return !store.token().has_value(); }));
        EXPECT_EQ(backend.count(u"POST /user/logout"_s), 1);
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        EXPECT_TRUE(messages.texts().contains(u"Passwort geändert. Bitte melde dich mit dem neuen Passwort an."_s))
            << messages.texts().join(u" | ").toStdString();
        EXPECT_TRUE(test::sessionSettled(units()));
        return;
    }
    ASSERT_TRUE(test::settled(user()));
    test::drainEvents();
    ASSERT_TRUE(dialog && dialog->isVisible()) << "stays open to try again";
    EXPECT_FALSE(dialog->isWaiting());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(u"confirmButton"_s)->isEnabled());
    const QString shown =
        c.field.isEmpty() ? dialog->findChild<QLabel*>(u"passwordChangeStatus"_s)->text() : error(dialog, c.field);
    EXPECT_EQ(shown, c.message);
    EXPECT_TRUE(units().auth.state()->isAuthorized) << "the login stays";
    EXPECT_TRUE(store.token().has_value());
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), 0);
    EXPECT_TRUE(test::sessionSettled(units()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PasswordAnswers,
    testing::Values(
        PasswordAnswerCase{"Changed", 204, true, {}, {}},
        PasswordAnswerCase{"WrongOldPassword", 403, false, u"oldPassword"_s, u"Das alte Passwort ist falsch"_s},
        PasswordAnswerCase{"RefusedNewPassword", 471, false, u"newPassword"_s,
                           u"Das neue Passwort enthält unerlaubte Zeichen oder ist zu lang (> 32 Zeichen)"_s},
        PasswordAnswerCase{"NoAnswer",
                           0,
                           false,
                           {},
                           u"Der Dienst hat nicht geantwortet, das Passwort wurde vielleicht nicht "
                           u"geändert. Bitte versuche es noch einmal."_s},
        PasswordAnswerCase{
            "ServerError", 500, false, {}, u"Fehler auf dem Server, das Passwort wurde nicht geändert (500)"_s},
        PasswordAnswerCase{"ResetContentIsNoSuccess", 205, false, {}, u"Das Passwort wurde nicht geändert (205)"_s}),
    test::CaseName());

// A refused token ends the login for every call, this one too (the root screen then closes the
// dialog); the dialog says that nothing was changed.
// The dialog as tall as what it shows: no empty band where messages were.
bool fitsItsContents(const QDialog& dialog) {
    const int fitting = dialog.hasHeightForWidth() ? dialog.heightForWidth(dialog.width()) : dialog.sizeHint().height();
    return dialog.height() == std::max(fitting, dialog.minimumHeight());
}

TEST_F(SettingsTest, ThePasswordDialogGrowsWithItsMessagesAndShrinksBackWhenTheyGo) {
    startSession();
    auto* dialog = openDialog(new ChangePasswordDialog(user(), &window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const int bare = dialog->height();
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    ASSERT_FALSE(error(dialog, u"oldPassword"_s).isEmpty());
    ASSERT_TRUE(test::eventually([&] { return dialog->height() > bare; })) << "grows with three messages";
    const int withThree = dialog->height();

    field(dialog, u"oldPassword"_s)->setText(u"alt"_s);
    field(dialog, u"newPassword"_s)->setText(u"sechs6"_s);
    field(dialog, u"newPasswordConfirmation"_s)->setText(u"sechs7"_s);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    ASSERT_TRUE(error(dialog, u"oldPassword"_s).isEmpty());
    ASSERT_FALSE(error(dialog, u"newPasswordConfirmation"_s).isEmpty());
    EXPECT_TRUE(test::eventually([&] { return dialog->height() < withThree && fitsItsContents(*dialog); }))
        << dialog->height() << " high with one message, " << withThree << " with three";

    field(dialog, u"newPasswordConfirmation"_s)->setText(u"sechs6"_s);
    backend.on(u"PUT"_s, u"/user/password"_s, 403);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return !error(dialog, u"oldPassword"_s).isEmpty(); }));
    ASSERT_TRUE(error(dialog, u"newPasswordConfirmation"_s).isEmpty());
    EXPECT_TRUE(test::eventually([&] { return fitsItsContents(*dialog); })) << dialog->height();
}

TEST_F(SettingsTest, AnExpiredLoginEndsWithoutClaimingAChange) {
    backend.on(u"PUT"_s, u"/user/password"_s, 401, "{}");
    backend.on(u"POST"_s, u"/user/logout"_s, 401, "{}");
    test::runTask(store.insertToken(u"dG9rZW4="_s));
    startSession();
    // The stored login, as at a start.
    ASSERT_TRUE(test::eventually([&] { return units().auth.state()->isAuthorized; }));
    ASSERT_TRUE(test::sessionSettled(units()));
    test::SnackBarLog messages(window);
    auto* page = push(new UserSettingsPage(scope, units()));
    page->showPasswordDialog();
    QPointer<ChangePasswordDialog> dialog = window.findChild<ChangePasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    field(dialog, u"oldPassword"_s)->setText(u"alt-PW"_s);
    field(dialog, u"newPassword"_s)->setText(u"sechs6"_s);
    field(dialog, u"newPasswordConfirmation"_s)->setText(u"sechs6"_s);
    bool expired = false;
    QObject::connect(session.get(), &Session::loginExpired, &window, [&expired] { expired = true; });
    dialog->confirm();
    EXPECT_TRUE(test::eventually([&] { return expired && !store.token().has_value(); }));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"passwordChangeStatus"_s)->text(),
              u"Die Anmeldung ist abgelaufen, das Passwort wurde nicht geändert (401)"_s);
    EXPECT_FALSE(messages.texts().contains(u"Passwort geändert. Bitte melde dich mit dem neuen Passwort an."_s));
    EXPECT_TRUE(test::sessionSettled(units()));
}

TEST_F(SettingsTest, APasswordChangeEndsTheLoginHere) {
    backend.on(u"POST"_s, u"/user/logout"_s, 205);
    test::runTask(store.insertToken(u"dG9rZW4="_s));
    startSession();
    ASSERT_TRUE(test::eventually([&] { return units().auth.state()->isAuthorized; }));
    ASSERT_TRUE(test::sessionSettled(units()));
    auto* page = push(new UserSettingsPage(scope, units()));
    page->showPasswordDialog();
    auto* dialog = window.findChild<ChangePasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    field(dialog, u"oldPassword"_s)->setText(u"alt"_s);
    field(dialog, u"newPassword"_s)->setText(u"sechs6"_s);
    field(dialog, u"newPasswordConfirmation"_s)->setText(u"sechs6"_s);
    dialog->confirm();
    EXPECT_TRUE(test::eventually([&] { return !store.token().has_value(); }));
    EXPECT_TRUE(test::eventually([&] { return units().auth.state()->isUnauthorized; }))
        << units().auth.state()->toString().toStdString();
    EXPECT_EQ(backend.count(u"POST /user/logout"_s), 1);
}

struct CodeCase {
    const char* name;
    QString code;
    QByteArray sentBody; // empty: refused
};

class RedeemCodes : public SettingsTest, public testing::WithParamInterface<CodeCase> {};

// The body is the code as a JSON string, quotes included, not an object. A refused code leaves
// sentBodies empty and shows its error at the field.
TEST_P(RedeemCodes, SendsCodesOfSixteenOrMoreAsAJsonString) {
    startSession();
    auto* dialog = openDialog(new RedeemTokenDialog(journal(), &window));
    field(dialog, u"topUpCode"_s)->setText(GetParam().code);
    dialog->confirm();
    ASSERT_TRUE(test::settled(journal()));
    if (GetParam().sentBody.isEmpty()) {
        EXPECT_TRUE(sentBodies.isEmpty());
        EXPECT_EQ(error(dialog, u"topUpCode"_s), u"Code ist mindestens 16-stellig"_s);
        return;
    }
    EXPECT_EQ(sentBodies, QList<QByteArray>{GetParam().sentBody});
}

// Fifteen and sixteen letters mark the limit. In the third case the quote counts as one of the
// sixteen characters typed, and is escaped with a backslash in the body, which makes it one
// character longer between the outer quotes.
INSTANTIATE_TEST_SUITE_P(Cases, RedeemCodes,
                         testing::Values(CodeCase{"Fifteen", u"ABCDEFGHIJKLMNO"_s, {}},
                                         CodeCase{"Sixteen", u"ABCDEFGHIJKLMNOP"_s, "\"ABCDEFGHIJKLMNOP\""},
                                         CodeCase{"QuoteInside", u"ABCDEFGH\"JKLMNOP"_s, "\"ABCDEFGH\\\"JKLMNOP\""}),
                         test::CaseName());

// The dialog stays until the service has answered: a refused or unanswered code is said there,
// and only a booked one closes it.
struct CodeAnswerCase {
    const char* name;
    std::function<ApiResponse(const ApiRequest&)> answer;
    QString reason; // empty: booked, the dialog closes
};

class RedeemAnswers : public SettingsTest, public testing::WithParamInterface<CodeAnswerCase> {};

TEST_P(RedeemAnswers, AreSaidInTheDialogOrCloseIt) {
    backend.on(u"POST"_s, u"/journal"_s, GetParam().answer);
    startSession();
    QPointer<RedeemTokenDialog> dialog = openDialog(new RedeemTokenDialog(journal(), &window));
    field(dialog, u"topUpCode"_s)->setText(u"ABCDEFGHIJKLMNOP"_s);
    dialog->confirm();
    ASSERT_TRUE(test::settled(journal()));
    if (GetParam().reason.isEmpty()) {
        EXPECT_TRUE(test::eventually([&] { return !dialog || !dialog->isVisible(); }));
        return;
    }
    ASSERT_TRUE(dialog && dialog->isVisible()) << "a code that was not booked keeps its dialog";
    EXPECT_EQ(error(dialog, u"topUpCode"_s), GetParam().reason);
    EXPECT_TRUE(field(dialog, u"topUpCode"_s)->isEnabled()) << "and may be tried again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedeemAnswers,
    testing::Values(CodeAnswerCase{"Booked", [](const ApiRequest&) { return ApiResponse(204, {}); }, {}},
                    CodeAnswerCase{"UsedOrUnknown", [](const ApiRequest&) { return ApiResponse(400, {}); },
                                   u"Der Code ist nicht gültig oder wurde schon eingelöst (400)"_s},
                    CodeAnswerCase{"NoAnswer",
                                   [](const ApiRequest&) -> ApiResponse {
                                       throw NetworkError(u"Connection refused"_s, Unreached::Refused);
                                   },
                                   u"Der Dienst hat nicht geantwortet. Bitte versuche es noch einmal."_s}),
    test::CaseName());

// Runs twice on the same page, first redeeming a code, then just closing the dialog, and expects
// the same single refresh both times.
TEST_F(SettingsTest, TheUserIsRefreshedTwoSecondsAfterTheCodeDialogHoweverItClosed) {
    startSession();
    auto* page = push(new UserSettingsPage(scope, units()));
    for (const bool redeem : {true, false}) {
        page->showCreditTokenDialog();
        auto* dialog = window.findChild<RedeemTokenDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (redeem) {
            field(dialog, u"topUpCode"_s)->setText(u"ABCDEFGHIJKLMNOP"_s);
            dialog->confirm();
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"closeButton"_s), Qt::LeftButton);
        }
        // The dialog must be gone before the next round, or findChild could return the old one.
        // The fake clock stands still during this wait, so none of the two seconds is used up.
        ASSERT_TRUE(test::eventually([&] { return !window.findChild<RedeemTokenDialog*>(); }));
        // Counted afresh in each round, since the load at the start and the refresh of the first
        // round are already in the total. At 1900 ms the count must be unchanged, and at 2000 ms
        // exactly one higher.
        const qsizetype before = backend.count(u"GET /user"_s);
        clock.advance(1900ms);
        ASSERT_TRUE(test::settled(user()));
        EXPECT_EQ(backend.count(u"GET /user"_s), before);
        clock.advance(100ms);
        ASSERT_TRUE(test::settled(user()));
        EXPECT_EQ(backend.count(u"GET /user"_s), before + 1) << (redeem ? "after redeeming" : "after Schließen");
    }
}

// A settings screen goes while what it started still waits; when that ends, nothing is shown and
// nothing is asked of the units.
enum class ScreenWait { codeDialog, failedSwitchWrite, languageRead };

struct ScreenGoneCase {
    const char* name;
    ScreenWait wait;
};

class SettingsScreenGone : public SettingsTest, public testing::WithParamInterface<ScreenGoneCase> {};

TEST_P(SettingsScreenGone, WhenItsWaitEndsNothingIsDone) {
    test::SnackBarLog snacks(window);
    startSession();
    QWidget* page = nullptr;
    switch (GetParam().wait) {
    case ScreenWait::codeDialog: {
        auto* account = push(new UserSettingsPage(scope, units()));
        account->showCreditTokenDialog();
        ASSERT_NE(window.findChild<RedeemTokenDialog*>(), nullptr);
        page = account;
        break;
    }
    case ScreenWait::failedSwitchWrite: {
        auto* printing = push(new PrintingSettingsPage(scope));
        test::drainEvents();
        store.failWrites(u"disk full"_s);
        store.holdWrites();
        printing->jobNoticeSwitch()->click();
        ASSERT_TRUE(test::eventually([&] { return store.waitingWrites() == 1; }));
        page = printing;
        break;
    }
    case ScreenWait::languageRead:
        store.holdOpening();
        page = push(new LanguageSettingsPage(scope));
        break;
    }
    const qsizetype userFetches = backend.count(u"GET /user"_s);
    const int reads = store.settingReads();
    delete page;
    store.openNow();
    store.release();
    if (GetParam().wait == ScreenWait::languageRead) {
        EXPECT_TRUE(test::eventually([&] { return store.settingReads() == reads + 1; })) << "the read ended";
    }
    test::drainEvents();
    clock.advance(5s);
    ASSERT_TRUE(test::settled(user()));
    test::drainEvents();
    EXPECT_EQ(snacks.texts(), QStringList{});
    EXPECT_EQ(backend.count(u"GET /user"_s), userFetches) << "no refresh after the code dialog of a screen gone";
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsScreenGone,
                         testing::Values(ScreenGoneCase{"CodeDialogOpen", ScreenWait::codeDialog},
                                         ScreenGoneCase{"SwitchWriteFailing", ScreenWait::failedSwitchWrite},
                                         ScreenGoneCase{"LanguageBeingRead", ScreenWait::languageRead}),
                         test::CaseName());

// Each dialog first gets a text that breaks its rule, an address without an at sign and a name
// with a blank, and must show an error. The same dialog then takes a valid text, so a refusal
// leaves it usable.
TEST_F(SettingsTest, NameAndEmailDialogsCheckTheirRulesAndSend) {
    backend.on(u"PUT"_s, u"/user/name"_s, 205);
    backend.on(u"PUT"_s, u"/user/email"_s, 205);
    startSession();
    auto* email = openDialog(new ChangeEmailDialog(user(), &window));
    // The address is there at once because startSession has already loaded the account into the
    // user unit.
    EXPECT_EQ(field(email, u"newEmail"_s)->text(), u"demo@example.org"_s) << "starts with the current address";
    field(email, u"newEmail"_s)->setText(u"kein-at"_s);
    email->confirm();
    EXPECT_FALSE(error(email, u"newEmail"_s).isEmpty());
    field(email, u"newEmail"_s)->setText(u"neu@example.org"_s);
    email->confirm();
    ASSERT_TRUE(test::settled(user()));
    EXPECT_EQ(backend.count(u"PUT /user/email?email=neu@example.org"_s), 1);

    auto* name = openDialog(new ChangeNameDialog(user(), &window));
    field(name, u"newName"_s)->setText(u"mit blank"_s);
    name->confirm();
    EXPECT_FALSE(error(name, u"newName"_s).isEmpty());
    EXPECT_EQ(backend.count(u"PUT /user/name"_s), 0);
    field(name, u"newName"_s)->setText(u"neuername"_s);
    name->confirm();
    ASSERT_TRUE(test::settled(user()));
    EXPECT_EQ(backend.count(u"PUT /user/name"_s), 1);
}

struct CardCase {
    const char* name;
    qint64 card;
    qint64 credit;
    QString creditText;
    bool printCard;
};

class AccountCard : public SettingsTest, public testing::WithParamInterface<CardCase> {};

// The account answer is replaced before startSession, which loads the user; the page then opens on
// a loaded account and its labels can be read without waiting.
TEST_P(AccountCard, ShowsCreditAndThePrintCardOnlyWithACardNumber) {
    backend.on(u"GET"_s, u"/user"_s, 200, userJson(GetParam().card, GetParam().credit));
    startSession();
    push(new UserSettingsPage(scope, units()));
    EXPECT_EQ(find<QLabel>(u"userName"_s)->text(), u"demo"_s);
    EXPECT_EQ(find<QLabel>(u"userCredit"_s)->text(), GetParam().creditText);
    EXPECT_EQ(find<QLabel>(u"userEmail"_s)->text(), u"demo@example.org"_s);
    EXPECT_EQ(find<QLabel>(u"userId"_s)->text(), u"42"_s);
    EXPECT_EQ(visible(u"printCard"_s), GetParam().printCard);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccountCard,
                         testing::Values(CardCase{"WithCard", 81234567, 250, u"2.50€"_s, true},
                                         CardCase{"WithoutCard", 0, 0, u"0.00€"_s, false}),
                         test::CaseName());

// The accessible name is checked as well as the text, since a screen reader would otherwise read
// out a PIN that is masked on screen. The times are taken from kPinShown, so the test holds if
// that duration changes: one second before the end the PIN is still shown, at the end it is masked
// again.
TEST_F(SettingsTest, ThePinIsMaskedAndShownOnlyForAFewSeconds) {
    startSession();
    auto* page = push(new UserSettingsPage(scope, units()));
    auto* pin = find<QLabel>(u"cardPin"_s);
    EXPECT_EQ(find<QLabel>(u"cardNumber"_s)->text(), u"81234567"_s);
    EXPECT_EQ(pin->text(), u"••••"_s);
    EXPECT_FALSE(pin->accessibleName().contains(u"1234"_s));
    QTest::mouseClick(find<QToolButton>(u"revealPin"_s), Qt::LeftButton);
    EXPECT_EQ(pin->text(), u"1234"_s);
    clock.advance(UserSettingsPage::kPinShown - 1s);
    EXPECT_TRUE(page->isPinShown());
    clock.advance(1s);
    EXPECT_EQ(pin->text(), u"••••"_s);
}

TEST_F(SettingsTest, TheOptionsDialogWaitsForTheOptionsAndSendsTheEditedOnes) {
    backend.on(u"GET"_s, u"/user/options"_s, 200,
               R"({"color":false,"duplex":1,"copies":2,"collate":false,"a3":false,"range":"","nup":1,)"
               R"("nuppageorder":0,"keep":true,"bypass":false,"displayname":""})");
    QByteArray sent;
    backend.on(u"PUT"_s, u"/user/options"_s, [&](const ApiRequest& request) {
        sent = request.body();
        return ApiResponse(205, {});
    });
    startSession();
    auto* dialog = openDialog(new DefaultOptionsDialog(user(), &window));
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_TRUE(dialog->findChild<QWidget*>(u"optionsProgress"_s)->isVisible());
    ASSERT_TRUE(test::settled(user()));
    ASSERT_TRUE(test::eventually([&] { return dialog->isLoaded(); }));
    EXPECT_EQ(dialog->findChild<QComboBox*>(u"optionDuplex"_s)->currentText(), u"Lange Kante"_s);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"optionCopies"_s)->text(), u"2"_s);

    dialog->findChild<QCheckBox*>(u"optionColor"_s)->click();
    QLineEdit* copies = dialog->findChild<QLineEdit*>(u"optionCopies"_s);
    copies->selectAll();
    QTest::keyClicks(copies, u"x"_s);
    EXPECT_EQ(copies->text(), u"2"_s) << "a letter is not taken";
    auto* order = dialog->findChild<QComboBox*>(u"optionOrder"_s);
    EXPECT_EQ(order->itemText(3), u"Runter dann Links"_s);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"saveButton"_s), Qt::LeftButton);
    ASSERT_TRUE(test::settled(user()));
    ASSERT_FALSE(sent.isEmpty());
    const auto body = nlohmann::json::parse(sent.toStdString());
    EXPECT_EQ(body["color"], true);
    EXPECT_EQ(body["copies"], 2);
    EXPECT_EQ(body["keep"], true) << "untouched options stay as delivered";
    EXPECT_EQ(body["duplex"], 1);
}

const QByteArray kDefaultOptions =
    R"({"color":false,"duplex":0,"copies":2,"collate":false,"a3":false,"range":"","nup":1,)"
    R"("nuppageorder":0,"keep":false,"bypass":false,"displayname":""})";

// The copies field takes what a job takes, 1 to 999 in digits; a field left without a number is
// said under it before anything is sent.
struct CopiesCase {
    const char* name;
    QString typed; // into the emptied field
    QString shown;
    std::optional<int> sent; // none: refused before sending
};

class DefaultCopies : public SettingsTest, public testing::WithParamInterface<CopiesCase> {};

TEST_P(DefaultCopies, TakeDigitsUpTo999) {
    backend.on(u"GET"_s, u"/user/options"_s, 200, kDefaultOptions);
    QByteArray sent;
    backend.on(u"PUT"_s, u"/user/options"_s, [&](const ApiRequest& request) {
        sent = request.body();
        return ApiResponse(205, {});
    });
    startSession();
    QPointer<DefaultOptionsDialog> dialog = openDialog(new DefaultOptionsDialog(user(), &window));
    ASSERT_TRUE(test::eventually([&] { return dialog->isLoaded(); }));
    QLineEdit* copies = field(dialog, u"optionCopies"_s);
    copies->selectAll();
    QTest::keyClick(copies, Qt::Key_Backspace);
    QTest::keyClicks(copies, GetParam().typed);
    EXPECT_EQ(copies->text(), GetParam().shown);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"saveButton"_s), Qt::LeftButton);
    ASSERT_TRUE(test::settled(user()));
    if (!GetParam().sent) {
        EXPECT_TRUE(sent.isEmpty());
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(error(dialog, u"optionCopies"_s), u"Die Anzahl der Kopien sollte eine Zahl von 1 bis 999 sein"_s);
        return;
    }
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(nlohmann::json::parse(sent.toStdString())["copies"], *GetParam().sent);
    EXPECT_TRUE(test::eventually([&] { return !dialog || !dialog->isVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultCopies,
                         testing::Values(CopiesCase{"Digits", u"12"_s, u"12"_s, 12},
                                         CopiesCase{"LettersBetween", u"a3b"_s, u"3"_s, 3},
                                         CopiesCase{"NoMoreThanThreeDigits", u"1000"_s, u"100"_s, 100},
                                         CopiesCase{"NoLeadingZero", u"05"_s, u"5"_s, 5},
                                         CopiesCase{"OnlyLetters", u"zwei"_s, u""_s, std::nullopt}),
                         test::CaseName());

// Saving waits for the service: saved closes the dialog; refused or unanswered keeps it with the
// reason and the edits, to be tried again.
struct OptionsAnswerCase {
    const char* name;
    std::function<ApiResponse(const ApiRequest&)> answer;
    QString reason; // empty: saved
};

class DefaultOptionsAnswers : public SettingsTest, public testing::WithParamInterface<OptionsAnswerCase> {};

TEST_P(DefaultOptionsAnswers, AreSaidInTheDialogOrCloseIt) {
    backend.on(u"GET"_s, u"/user/options"_s, 200, kDefaultOptions);
    backend.on(u"PUT"_s, u"/user/options"_s, GetParam().answer);
    startSession();
    QPointer<DefaultOptionsDialog> dialog = openDialog(new DefaultOptionsDialog(user(), &window));
    ASSERT_TRUE(test::eventually([&] { return dialog->isLoaded(); }));
    dialog->findChild<QCheckBox*>(u"optionColor"_s)->click();
    auto* save = dialog->findChild<QPushButton*>(u"saveButton"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(test::settled(user()));
    EXPECT_EQ(backend.count(u"PUT /user/options"_s), 1);
    if (GetParam().reason.isEmpty()) {
        EXPECT_TRUE(test::eventually([&] { return !dialog || !dialog->isVisible(); }));
        return;
    }
    ASSERT_TRUE(test::eventually([&] { return dialog && !dialog->isWaiting(); }));
    ASSERT_TRUE(dialog->isVisible()) << "options that were not saved keep their dialog";
    auto* status = dialog->findChild<QLabel*>(u"optionsStatus"_s);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), GetParam().reason);
    EXPECT_TRUE(save->isEnabled()) << "and may be saved again";
    EXPECT_TRUE(dialog->options().color.value_or(false)) << "with the edits";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultOptionsAnswers,
    testing::Values(
        OptionsAnswerCase{"Saved", [](const ApiRequest&) { return ApiResponse(205, {}); }, {}},
        OptionsAnswerCase{"Refused", [](const ApiRequest&) { return ApiResponse(400, {}); },
                          u"Der Dienst hat die Optionen nicht angenommen, sie wurden nicht gespeichert (400). Ist der "
                          u"Seitenbereich richtig angegeben?"_s},
        OptionsAnswerCase{"ServerError", [](const ApiRequest&) { return ApiResponse(503, {}); },
                          u"Fehler auf dem Server, die Optionen wurden nicht gespeichert (503)"_s},
        OptionsAnswerCase{
            "NoAnswer",
            [](const ApiRequest&) -> ApiResponse { throw NetworkError(u"Connection refused"_s, Unreached::Refused); },
            u"Der Dienst hat nicht geantwortet, die Optionen wurden vielleicht nicht gespeichert. Bitte "
            u"versuche es noch einmal."_s}),
    test::CaseName());

TEST_F(SettingsTest, TheOptionsDialogStaysWhileItsOptionsAreOnTheirWay) {
    backend.on(u"GET"_s, u"/user/options"_s, 200, kDefaultOptions);
    backend.on(u"PUT"_s, u"/user/options"_s, 205);
    backend.hold(u"PUT"_s, u"/user/options"_s);
    startSession();
    QPointer<DefaultOptionsDialog> dialog = openDialog(new DefaultOptionsDialog(user(), &window));
    ASSERT_TRUE(test::eventually([&] { return dialog->isLoaded(); }));
    auto* save = dialog->findChild<QPushButton*>(u"saveButton"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"PUT /user/options"_s) == 1; }));
    EXPECT_TRUE(dialog->isWaiting());
    EXPECT_FALSE(save->isEnabled()) << "one save at a time";
    EXPECT_EQ(dialog->findChild<QLabel*>(u"optionsStatus"_s)->text(), u"Die Optionen werden gespeichert…"_s);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "the user stays until the answer";
    backend.release();
    ASSERT_TRUE(test::settled(user()));
    EXPECT_TRUE(test::eventually([&] { return !dialog || !dialog->isVisible(); }));
}

// The whole list of titles is compared, so an added entry for the advanced screen would fail here.
// The empty token list answers the screen of logged-in devices when it opens.
TEST_F(SettingsTest, TheHubOpensItsScreensButNotTheAdvancedOne) {
    backend.on(u"GET"_s, u"/user/tokens"_s, 200, "[]");
    startSession();
    push(new SettingsPage(scope, units()));
    const QList<SettingsTile*> entries = navigator->top()->findChildren<SettingsTile*>();
    QStringList titles;
    for (SettingsTile* tile : entries) {
        titles.append(tile->title());
    }
    EXPECT_EQ(titles, (QStringList{u"Benutzer"_s, u"Aussehen"_s, u"Sprache"_s, u"Angemeldete Geräte"_s, u"Drucken"_s,
                                   u"Diagnose"_s}));
    // The route ties both ends together: the tile is named "entry:" plus the route and the page it
    // opens "page:" plus the route. Popping brings the hub back to the top before the next tile is
    // clicked.
    for (const QString& route : {u"/settings/user"_s, u"/settings/appearance"_s, u"/settings/language"_s,
                                 u"/settings/security"_s, u"/settings/printing"_s, u"/settings/diagnostics"_s}) {
        find<SettingsTile>(u"entry:"_s + route)->click();
        ASSERT_TRUE(test::eventually([&] { return navigator->top()->objectName() == u"page:"_s + route; }))
            << route.toStdString();
        navigator->pop();
    }
}

// Tokens as the service lists them: oldest first.
const QByteArray kTokens =
    R"json([{"id":1,"user_agent":"QuirevoRx/1.0 (Linux)","ip":"10.0.0.1","location":"Berlin","created":0,)json"
    R"json("updated":0},)json"
    R"json({"id":2,"user_agent":"OrbelQuirevo/3 Chrome/90","ip":"10.0.0.2","location":"Köln",)json"
    R"json("created":1700000000,"updated":1700000000},)json"
    R"json({"id":3,"user_agent":"Wget/1.21","ip":"10.0.0.3","location":"Bonn","created":1700000500,)json"
    R"json("updated":0}])json";

// The service lists ids 1, 2, 3 and the page shows 3, 2, 1. Row 0 is therefore the Wget login in
// Bonn, whose user agent matches no known client type.
TEST_F(SettingsTest, DevicesAreListedNewestFirstAndLoggedOutOneByOne) {
    backend.on(u"GET"_s, u"/user/tokens"_s, 200, kTokens);
    backend.on(u"DELETE"_s, u"/user/tokens/3"_s, 205);
    backend.on(u"DELETE"_s, u"/user/tokens"_s, 205);
    startSession();
    auto* page = push(new SecuritySettingsPage(scope, units()));
    ASSERT_TRUE(test::settled(units().tokens));
    ASSERT_EQ(page->devices().rowCount(), 3);
    const QList<Token>& shown = page->devices().tokens();
    EXPECT_EQ(shown[0].id, 3);
    EXPECT_EQ(shown[2].id, 1);
    EXPECT_EQ(shown[0].clientType, ClientType::unknown);
    EXPECT_EQ(page->devices().data(page->devices().index(0), Qt::DisplayRole).toString(), u"Ort: Bonn, IP: 10.0.0.3"_s);

    auto* view = find<QListView>(u"deviceRows"_s);
    // The logout button is addressed by its rectangle within the row, so the click goes to the
    // view's viewport at the centre of that rectangle.
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, TokenTile::buttonRect(row).center());
    ASSERT_TRUE(test::settled(units().tokens));
    EXPECT_EQ(backend.count(u"DELETE /user/tokens/3"_s), 1);
    EXPECT_EQ(page->devices().rowCount(), 2);

    // The row may leave the list only when the service agrees: after the 500 answer both remaining
    // devices are still there.
    backend.on(u"DELETE"_s, u"/user/tokens/1"_s, 500);
    page->onPressedDelete(1);
    ASSERT_TRUE(test::settled(units().tokens));
    EXPECT_EQ(page->devices().rowCount(), 2) << "a refused logout changes nothing";

    page->onSelectActionMenu(ActionButton::deleteAll);
    ASSERT_TRUE(test::settled(units().tokens));
    EXPECT_EQ(backend.count(u"DELETE /user/tokens"_s), 1);
}

// The account names the token of this login; its row says so, and the mark follows the account.
TEST_F(SettingsTest, TheDevicesScreenMarksThisDevice) {
    backend.on(u"GET"_s, u"/user/tokens"_s, 200, kTokens);
    startSession();
    auto* page = push(new SecuritySettingsPage(scope, units()));
    ASSERT_TRUE(test::settled(units().tokens));
    const TokenListModel& devices = page->devices();
    ASSERT_EQ(devices.rowCount(), 3);
    const auto marked = [&] {
        QList<qint64> ids;
        for (int row = 0; row < devices.rowCount(); ++row) {
            if (devices.data(devices.index(row), TokenListModel::ThisDeviceRole).toBool()) {
                ids.append(devices.data(devices.index(row), TokenListModel::IdRole).toLongLong());
            }
        }
        return ids;
    };
    EXPECT_EQ(marked(), QList<qint64>{1});
    EXPECT_EQ(devices.data(devices.index(2), Qt::AccessibleTextRole).toString(), u"Ort: Berlin, IP: 10.0.0.1"_s);
    EXPECT_EQ(devices.data(devices.index(2), Qt::AccessibleDescriptionRole).toString(),
              u"Erstellt: %1, Dieses Gerät"_s.arg(
                  QDateTime::fromSecsSinceEpoch(0).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
    EXPECT_FALSE(devices.data(devices.index(0), Qt::AccessibleDescriptionRole).toString().contains(u"Dieses Gerät"_s));
    find<QListView>(u"deviceRows"_s)->viewport()->repaint(); // paints the mark

    backend.on(u"GET"_s, u"/user"_s, 200,
               R"({"name":"demo","email":"demo@example.org","id":42,"card":1,"pin":1234,"credit":0,"tokens":3,)"
               R"("token_id":3})");
    user().onRefresh();
    ASSERT_TRUE(test::settled(user()));
    EXPECT_EQ(marked(), QList<qint64>{3});
}

// The QDateTime is built without a time zone and so is local time, which keeps the expected text
// the same on every machine. The 678 milliseconds are dropped.
TEST(TokenListModel, CreationTimeIsLocalWithoutFractions) {
    Token token;
    token.location = u"Berlin"_s;
    token.ip = u"1.2.3.4"_s;
    token.created = QDateTime(QDate(2026, 1, 15), QTime(12, 30, 5, 678));
    EXPECT_EQ(TokenListModel::subtitle(token), u"Erstellt: 2026-01-15 12:30:05"_s);
    EXPECT_EQ(TokenListModel::title(token), u"Ort: Berlin, IP: 1.2.3.4"_s);
}

// A client is shown in one of three ways, and each case below sets exactly one of them: a glyph, a
// short label or the unknown device.
struct IconCase {
    const char* name;
    ClientType type;
    std::optional<char32_t> glyph;
    QString appLabel;
    bool unknown;
};

class ClientTypeIcons : public testing::TestWithParam<IconCase> {};

TEST_P(ClientTypeIcons, MapsEachClientToItsSymbol) {
    const ClientTypeIcon icon = clientTypeIcon(GetParam().type);
    EXPECT_EQ(icon.glyph, GetParam().glyph);
    EXPECT_EQ(icon.appLabel, GetParam().appLabel);
    EXPECT_EQ(icon.unknownDevice, GetParam().unknown);
    // Clients without a glyph must also yield a drawable picture, otherwise their row would have
    // an empty icon.
    EXPECT_FALSE(clientTypePixmap(GetParam().type, 40, Qt::black).isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientTypeIcons,
                         testing::Values(IconCase{"Chrome", ClientType::chrome, 0xF268, {}, false},
                                         IconCase{"Firefox", ClientType::firefox, 0xF269, {}, false},
                                         IconCase{"Safari", ClientType::safari, 0xF267, {}, false},
                                         IconCase{"Curl", ClientType::curl, 0xE800, {}, false},
                                         IconCase{"Native", ClientType::native, std::nullopt, u"App"_s, false},
                                         IconCase{"Electron", ClientType::electron, std::nullopt, u"PC"_s, false},
                                         IconCase{"Unknown", ClientType::unknown, std::nullopt, {}, true}),
                         test::CaseName());

// With nothing stored there is no current tag, which is shown as "Leer", and both languages are on
// offer because neither is the current one.
TEST_F(SettingsTest, LanguageScreenWithoutASettingShowsLeerAndOffersBoth) {
    startSession();
    auto* page = push(new LanguageSettingsPage(scope));
    ASSERT_TRUE(test::eventually([&] { return page->isReady(); }));
    EXPECT_EQ(page->currentTag(), std::nullopt);
    auto* current = find<SettingsTile>(u"currentLanguage"_s);
    EXPECT_EQ(current->title(), u"Leer"_s);
    EXPECT_EQ(current->findChild<QLabel*>(u"tag"_s)->text(), u"Leer"_s);
    EXPECT_NE(find<SettingsTile>(u"language:en"_s), nullptr);
    EXPECT_NE(find<SettingsTile>(u"language:de"_s), nullptr);
    EXPECT_EQ(find<SettingsTile>(u"language:en"_s)->title(), u"Englisch"_s);
}

// Choosing and switching are two steps: a choice is stored and announced in a snack bar, and that
// bar's action makes the locale unit take it over. The current language is not offered as a
// choice, so its tile disappears and the other one returns; tiles are therefore looked up anew
// each time.
TEST_F(SettingsTest, ChoosingALanguageStoresItAndNeustartSwitchesTheProgram) {
    test::SnackBarLog snacks(window);
    startSession();
    auto* page = push(new LanguageSettingsPage(scope));
    ASSERT_TRUE(test::eventually([&] { return page->isReady(); }));
    find<SettingsTile>(u"language:de"_s)->click();
    ASSERT_TRUE(test::eventually([&] { return find<SettingsTile>(u"currentLanguage"_s)->title() == u"Deutsch"_s; }));
    EXPECT_EQ(find<SettingsTile>(u"currentLanguage"_s)->findChild<QLabel*>(u"tag"_s)->text(), u"de"_s);
    EXPECT_EQ(find<SettingsTile>(u"language:de"_s), nullptr);
    EXPECT_NE(find<SettingsTile>(u"language:en"_s), nullptr);
    ASSERT_TRUE(test::eventually([&] { return store.rows().value(u"locale"_s) == u"de"_s; }));
    ASSERT_EQ(snacks.texts(),
              QStringList{u"Sprache auf Deutsch eingestellt, die Änderungen werden nach einem Neustart komplett "
                          u"wirksam."_s});

    find<SettingsTile>(u"language:en"_s)->click();
    ASSERT_TRUE(test::eventually([&] { return snacks.entries().size() == 2; }));
    EXPECT_EQ(locale->state(), u"de"_s) << "not before Neustart";
    snacks.entries().last().bar->actionButton()->click();
    EXPECT_TRUE(test::eventually([&] { return locale->state() == u"en"_s; }));
}

// No tag and an empty tag read the same, a region is ignored ("de_DE" is Deutsch), and a tag
// without a known name is returned unchanged.
TEST_F(SettingsTest, LanguageNames) {
    EXPECT_EQ(LanguageSettingsPage::tagToName(std::nullopt), u"Leer"_s);
    EXPECT_EQ(LanguageSettingsPage::tagToName(u""_s), u"Leer"_s);
    EXPECT_EQ(LanguageSettingsPage::tagToName(u"de_DE"_s), u"Deutsch"_s);
    EXPECT_EQ(LanguageSettingsPage::tagToName(u"en"_s), u"Englisch"_s);
    EXPECT_EQ(LanguageSettingsPage::tagToName(u"fr"_s), u"fr"_s);
}

TEST_F(SettingsTest, TheCheckMarkFollowsTheThemeAndTheMarkedThemeIsStillSent) {
    startSession();
    auto* page = push(new AppearanceSettingsPage(scope));
    EXPECT_EQ(page->checkedTheme(), QuirevoTheme::orbel);
    find<SettingsTile>(u"theme:dark"_s)->click();
    ASSERT_TRUE(test::settled(*theme));
    EXPECT_EQ(page->checkedTheme(), QuirevoTheme::dark);
    // Taken after the first choice has settled. Choosing the marked theme again must add one more
    // write, so an early return for an unchanged theme would fail here.
    const qsizetype writes = store.writes().size();
    find<SettingsTile>(u"theme:dark"_s)->click();
    ASSERT_TRUE(test::settled(*theme));
    EXPECT_EQ(store.writes().size(), writes + 1);
    EXPECT_EQ(store.writes().last(), (test::FakeDBStore::Write{u"theme"_s, u"dark"_s}));
    find<SettingsTile>(u"theme:neutral"_s)->click();
    ASSERT_TRUE(test::settled(*theme));
    EXPECT_EQ(page->checkedTheme(), QuirevoTheme::neutral);
}

TEST_F(SettingsTest, SystemFollowsTheDesktopAndCarriesTheCheckMarkAlone) {
    startSession();
    auto* page = push(new AppearanceSettingsPage(scope));
    auto* system = find<SettingsTile>(u"theme:system"_s);
    ASSERT_TRUE(system);
    EXPECT_FALSE(page->systemChecked());
    system->click();
    ASSERT_TRUE(test::settled(*theme));
    EXPECT_TRUE(page->systemChecked());
    EXPECT_EQ(page->checkedTheme(), std::nullopt) << "the Orbel row it shows is not the choice";
    EXPECT_EQ(store.writes().last(), (test::FakeDBStore::Write{u"theme"_s, u"system"_s}));
    find<SettingsTile>(u"theme:orbel"_s)->click();
    ASSERT_TRUE(test::settled(*theme));
    EXPECT_FALSE(page->systemChecked());
    EXPECT_EQ(page->checkedTheme(), QuirevoTheme::orbel);
}

// The switch means "camera disabled": checked is off for the camera. The box and its row both
// toggle the same state, and the unit is read along with the box to show that they agree.
TEST_F(SettingsTest, TheCameraSwitchAndItsRowAskTheCameraUnit) {
    startSession();
    auto* page = push(new AdvancedSettingsPage(scope));
    QCheckBox* box = page->cameraSwitch();
    EXPECT_FALSE(box->isChecked());
    box->click();
    ASSERT_TRUE(test::settled(*camera));
    EXPECT_TRUE(camera->state()->cameraDisabled);
    EXPECT_TRUE(box->isChecked());
    find<SettingsTile>(u"cameraRow"_s)->click();
    ASSERT_TRUE(test::settled(*camera));
    EXPECT_FALSE(camera->state()->cameraDisabled);
    EXPECT_FALSE(box->isChecked());
}

// Off until an amount is set; the amount and switching it off are stored and shown again.
TEST_F(SettingsTest, TheSpendingGuardIsOffUntilSetAndKeepsItsAmount) {
    startSession();
    auto* page = push(new PrintingSettingsPage(scope));
    test::drainEvents();
    EXPECT_FALSE(page->guardSwitch()->isChecked());
    EXPECT_FALSE(page->guardAmount()->isEnabled());

    find<SettingsTile>(u"guardRow"_s)->click();
    EXPECT_TRUE(page->guardAmount()->isEnabled());
    ASSERT_TRUE(test::eventually([&] { return store.rows().value(u"print_confirm_from"_s) == u"1000"_s; }));
    QTest::keyClick(page->guardAmount(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->guardAmount(), u"7,25"_s);
    QTest::keyClick(page->guardAmount(), Qt::Key_Return);
    ASSERT_TRUE(test::eventually([&] { return store.rows().value(u"print_confirm_from"_s) == u"725"_s; }));

    page = push(new PrintingSettingsPage(scope)); // the screen opened again
    ASSERT_TRUE(test::eventually([&] { return page->guardSwitch()->isChecked(); }));
    EXPECT_EQ(page->guardAmount()->text(), QLocale().toString(7.25, 'f', 2));
    page->guardSwitch()->click();
    ASSERT_TRUE(test::eventually([&] { return store.rows().value(u"print_confirm_from"_s) == QString(); }));
    EXPECT_FALSE(page->guardAmount()->isEnabled());
}

TEST_F(SettingsTest, NoticesAreOnUntilSwitchedOffAndTheCreditsAmountIsKept) {
    startSession();
    auto* page = push(new PrintingSettingsPage(scope));
    test::drainEvents();
    EXPECT_TRUE(page->jobNoticeSwitch()->isChecked());
    EXPECT_TRUE(page->printNoticeSwitch()->isChecked());
    EXPECT_FALSE(page->creditNoticeSwitch()->isChecked());
    page->jobNoticeSwitch()->click();
    page->creditNoticeSwitch()->click();
    ASSERT_TRUE(test::eventually([&] {
        return store.rows().value(u"notice_jobs"_s) == u"false"_s &&
               store.rows().value(u"notice_credit_below"_s) == u"1000"_s;
    }));

    page = push(new PrintingSettingsPage(scope)); // the screen opened again
    ASSERT_TRUE(test::eventually([&] { return page->creditNoticeSwitch()->isChecked(); }));
    EXPECT_FALSE(page->jobNoticeSwitch()->isChecked());
    EXPECT_TRUE(page->printNoticeSwitch()->isChecked());
    EXPECT_EQ(page->creditNoticeAmount()->text(), QLocale().toString(10.0, 'f', 2));
}

struct AmountCase {
    const char* name;
    const char* language;
    QString typed;
    QString stored;  // in cents; empty: refused
    QString shown;   // in the field afterwards
    QString message; // empty: none
};

// Types `text` key by key, also characters that no key of a German or English keyboard gives alone.
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

class TypedAmounts : public SettingsTest, public testing::WithParamInterface<AmountCase> {
protected:
    ~TypedAmounts() override { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

// An amount is read in the screen's language, with a comma or a point; what is no amount is
// said, and the amount in effect stays.
TEST_P(TypedAmounts, AreReadInTheScreensLanguage) {
    const AmountCase& row = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(row.language)));
    test::SnackBarLog messages(window);
    startSession();
    auto* page = push(new PrintingSettingsPage(scope));
    test::drainEvents();
    page->creditNoticeSwitch()->click();
    ASSERT_TRUE(test::eventually([&] { return store.rows().value(u"notice_credit_below"_s) == u"1000"_s; }));
    const qsizetype writes = store.writes().size();

    QLineEdit* field = page->creditNoticeAmount();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    typeKeys(field, row.typed);
    QTest::keyClick(field, Qt::Key_Return);

    if (row.stored.isEmpty()) {
        test::drainEvents();
        EXPECT_EQ(store.writes().size(), writes) << "nothing stored";
        EXPECT_EQ(store.rows().value(u"notice_credit_below"_s), u"1000"_s);
    } else {
        EXPECT_TRUE(test::eventually([&] { return store.rows().value(u"notice_credit_below"_s) == row.stored; }))
            << store.rows().value(u"notice_credit_below"_s).toStdString();
    }
    EXPECT_EQ(field->text(), row.shown);
    EXPECT_EQ(messages.texts(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAmounts,
    testing::Values(
        AmountCase{"GermanComma", "de", u"0,30"_s, u"30"_s, u"0,30"_s, {}},
        AmountCase{"GermanPoint", "de", u"0.30"_s, u"30"_s, u"0,30"_s, {}},
        AmountCase{"GermanOneDecimal", "de", u"2,5 €"_s, u"250"_s, u"2,50"_s, {}},
        AmountCase{"GermanWholeEuros", "de", u"15"_s, u"1500"_s, u"15,00"_s, {}},
        AmountCase{"GermanGrouping", "de", u"1.234,50"_s, u"123450"_s, u"1234,50"_s, {}},
        AmountCase{"GermanThousand", "de", u"1.000"_s, u"100000"_s, u"1000,00"_s, {}},
        AmountCase{"EnglishPoint", "en", u"0.30"_s, u"30"_s, u"0.30"_s, {}},
        AmountCase{"EnglishComma", "en", u"0,30"_s, u"30"_s, u"0.30"_s, {}},
        AmountCase{"EnglishGrouping", "en", u"1,234.50"_s, u"123450"_s, u"1234.50"_s, {}},
        AmountCase{"ThreeDecimals",
                   "de",
                   u"0,305"_s,
                   {},
                   u"10,00"_s,
                   u"„0,305“ ist kein Betrag, bitte etwa so eingeben: 0,30 €"_s},
        AmountCase{"EnglishThreeDecimals",
                   "en",
                   u"1.234"_s,
                   {},
                   u"10.00"_s,
                   u"„1.234“ ist kein Betrag, bitte etwa so eingeben: 0.30 €"_s},
        AmountCase{"OtherLanguagesGrouping",
                   "de",
                   u"1,234.50"_s,
                   {},
                   u"10,00"_s,
                   u"„1,234.50“ ist kein Betrag, bitte etwa so eingeben: 0,30 €"_s},
        AmountCase{
            "Letters", "de", u"zehn"_s, {}, u"10,00"_s, u"„zehn“ ist kein Betrag, bitte etwa so eingeben: 0,30 €"_s},
        AmountCase{
            "Negative", "de", u"-5"_s, {}, u"10,00"_s, u"„-5“ ist kein Betrag, bitte etwa so eingeben: 0,30 €"_s},
        AmountCase{"Blank", "de", u" "_s, {}, u"10,00"_s, u"Bitte einen Betrag eingeben, etwa 0,30 €"_s},
        AmountCase{"Zero", "de", u"0,00"_s, {}, u"10,00"_s, u"Bitte einen Betrag von 0,01 € bis 9999,99 € eingeben"_s},
        AmountCase{
            "TooMuch", "de", u"10000"_s, {}, u"10,00"_s, u"Bitte einen Betrag von 0,01 € bis 9999,99 € eingeben"_s}),
    test::CaseName());

// After a login, a refused top-up and a password change, the diagnostics list the exchanges
// by method, path and status, and nowhere the password, token, code or basic credentials.
TEST_F(SettingsTest, DiagnosticsListTheExchangesAndNoSecret) {
    const QString password = u"geheim-PW-1"_s;
    const QString token = u"dG9rLVNFQ1JFVC0xMjM="_s;
    // Twelve characters, fewer than the code dialog accepts; it is handed straight to the journal
    // unit, so it reaches the service and is refused there.
    const QString code = u"CODE-4711-XY"_s;
    backend.on(u"POST"_s, u"/user/tokens"_s, 200, QByteArray("\"" + token.toLatin1() + "\""));
    backend.on(u"POST"_s, u"/journal"_s, 400, "{\"error\":\"unknown code\"}");
    // The page asks the service's root to see whether it is reachable. Any answer shows that it
    // is, so a 404 is reported as "antwortet".
    backend.on(u"GET"_s, u"/"_s, 404);
    startSession();
    session->authBloc().onLogin(u"demo"_s, password, false);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"POST /user/tokens"_s) == 1; }));
    ASSERT_TRUE(test::settled(session->authBloc()));
    units().journal.onAddTransaction(code);
    units().user.onChangePassword(password, u"neu-PW-2"_s);
    ASSERT_TRUE(test::eventually([&] { return backend.count(u"PUT /user/password"_s) == 1; }));
    ASSERT_TRUE(test::settled(units().journal));
    ASSERT_TRUE(test::settled(units().user));

    auto* page = push(new DiagnosticsPage(scope, units()));
    ASSERT_TRUE(test::eventually([&] {
        return page->report().contains(u"Druckservice backend.test: antwortet (404"_s);
    })) << page->report().toStdString();
    const QString report = page->report();
    EXPECT_TRUE(report.contains(u"POST /api/v1/user/tokens  200"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"POST /api/v1/journal  400"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Orbel Quirevo "_s + QStringLiteral(QUIREVO_VERSION))) << report.toStdString();

    QStringList shown{report};
    const auto* table = find<QTableView>(u"diagnosticsExchanges"_s);
    // Guards the search below, which would find nothing in an empty table. The user load, login,
    // top-up and password change already make four exchanges.
    ASSERT_GT(table->model()->rowCount(), 3);
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            shown.append(table->model()->index(row, column).data().toString());
        }
    }
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        shown.append(label->text());
    }
    // Basic credentials are the Base64 of "name:password". In that form the password does not
    // appear as plain text, so searching for the password alone would miss it.
    const QString basic = QString::fromLatin1((u"demo:"_s + password).toUtf8().toBase64());
    for (const QString& secret : {password, u"neu-PW-2"_s, token, code, basic}) {
        EXPECT_FALSE(shown.join(u'\n').contains(secret)) << secret.toStdString();
    }
}

} // namespace
} // namespace quirevo
