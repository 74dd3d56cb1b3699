#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_qr_scanner.h"
#include "joblist/joblist_bloc.h"
#include "pages/alert_dialog.h"
#include "pages/credit/credit_page.h"
#include "pages/credit/transactions_page.h"
#include "pages/exit_app_alert.h"
#include "pages/jobdetails/job_deletion_modal.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/jobdetails/option_dialogs.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/joblist_job_list.h"
#include "pages/joblist/joblist_page.h"
#include "pages/printer_choice.h"
#include "pages/root_page.h"
#include "pages/settings/user_settings_page.h"
#include "run_task.h"
#include "session_screen_fixture.h"
#include "widgets/key_conventions.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

const QByteArray kUser =
    R"({"name":"demo","email":"demo@example.org","id":7,"card":0,"pin":0,"credit":1250,"tokens":1,"token_id":1})";
const QByteArray kOptions = R"({"color":false,"duplex":0,"copies":1,"collate":false,"a3":false,"range":"","nup":1,)"
                            R"("nuppageorder":0,"keep":false,"bypass":false,"displayname":""})";
// Job 3 costs 2.40 €: 3 colour A3 pages, 2 copies.
const QByteArray kJobs =
    R"([{"id":1,"timestamp":1700000000,"info":{"filename":"bericht.pdf","pagecount":4,"colored":0},)"
    R"("options":{"copies":1,"keep":false,"color":false,"a3":false,"displayname":"Bericht"}},)"
    R"({"id":3,"timestamp":1700000200,"info":{"filename":"plakat.pdf","pagecount":3,"colored":3},)"
    R"("options":{"copies":2,"keep":true,"color":true,"a3":true,"range":"","duplex":0,"nup":1}}])";
const QByteArray kJournal = R"([{"value":-60,"description":"Druck: Bericht","without_receipt":false,"admin_id":0,)"
                            R"("timestamp":"2026-01-12 09:30:00"}])";

QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(none)"_s;
}

// A key on the widget that has the focus, as the keyboard sends it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
}

// Screens and dialogs of a logged-in session, with the program's key conventions.
class ScreenKeysTest : public test::SessionScreenTest {
public:
    // For the tables' cases, which open what they test.
    using SessionScreenTest::backend;
    using SessionScreenTest::clock;
    using SessionScreenTest::find;
    using SessionScreenTest::push;
    using SessionScreenTest::scope;
    using SessionScreenTest::store;
    using SessionScreenTest::units;
    using SessionScreenTest::window;

protected:
    ScreenKeysTest() {
        installKeyConventions();
        backend.on(u"GET"_s, u"/user"_s, 200, kUser);
        backend.on(u"GET"_s, u"/user/options"_s, 200, kOptions);
        backend.on(u"GET"_s, u"/jobs"_s, 200, kJobs);
        backend.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
        backend.on(u"GET"_s, u"/journal"_s, 200, kJournal);
        backend.on(u"GET"_s, u"/journal/credit"_s, 200, "1250");
        auto fake = std::make_unique<test::FakeQrScanner>();
        fake->setResult(QrScanText{u"44332"_s});
        plugins.add(u"QrScannerPlugin"_s, std::move(fake));
    }
    ~ScreenKeysTest() override { closeSession(); }

public:
    void start(TargetPlatform platform = TargetPlatform::Linux) {
        startSession(platform);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Every call that changes something at the service (anything but reading).
    QStringList changes() const {
        QStringList result;
        for (const QString& call : backend.calls()) {
            if (!call.startsWith(u"GET "_s)) {
                result.append(call);
            }
        }
        return result;
    }
    JoblistPage* openJobList() {
        auto* page = push(new JoblistPage(scope, units()));
        EXPECT_TRUE(test::eventually([&] { return page->printList() && page->printList()->model().rowCount() == 2; }));
        return page;
    }

protected:
    // The dialog in front: the active window, once it is a dialog.
    static QDialog* dialogInFront() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Tab until `name` has the focus; false when the chain never reaches it.
    static bool tabTo(const QString& name) {
        for (int step = 0; step < 20 && focusName() != name; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return focusName() == name;
    }

public:
    std::shared_ptr<test::StartedTask<bool>> asked;
    std::shared_ptr<test::StartedTask<std::optional<int>>> askedNumber;
    std::shared_ptr<test::StartedTask<std::optional<QString>>> askedText;
};

// A dialog or sheet as the program opens it, and how to tell that its action ran.
struct DialogCase {
    const char* name;
    TargetPlatform platform;
    // Opens it; gives whether its action has run since.
    std::function<std::function<bool()>(ScreenKeysTest&)> open;
    QString focusedOnOpen;
    QStringList typed; // valid entries, typed into one field after another
    QString cancel;    // its close or cancel button; empty when it has none
    QString action;    // the button that runs its action; empty when it has none
    QString defaultButton;
    bool enterInFieldActs; // Enter where the focus is after typing runs the action (the default)
};

class DialogKeys : public ScreenKeysTest, public testing::WithParamInterface<DialogCase> {
protected:
    // Opens the case's dialog, types its entries and gives whether its action ran.
    std::function<bool()> openAndType() {
        start(GetParam().platform);
        std::function<bool()> acted = GetParam().open(*this);
        EXPECT_TRUE(test::eventually([&] { return dialogInFront() && focusName() == GetParam().focusedOnOpen; }))
            << "focus on " << focusName().toStdString();
        dialog = dialogInFront();
        for (qsizetype i = 0; i < GetParam().typed.size(); ++i) {
            if (i > 0) {
                press(Qt::Key_Tab);
            }
            QTest::keyClicks(QApplication::focusWidget(), GetParam().typed[i]);
        }
        return acted;
    }
    bool closed() const {
        return test::eventually([&] { return !dialog || !dialog->isVisible(); });
    }
    QPointer<QDialog> dialog;
};

QString defaultButtonOf(const QDialog* dialog) {
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            return button->objectName();
        }
    }
    return {};
}

TEST_P(DialogKeys, OpensOnItsFirstFieldWithItsDefaultButton) {
    const std::function<bool()> acted = openAndType();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(defaultButtonOf(dialog), GetParam().defaultButton);
    EXPECT_FALSE(acted());
}

TEST_P(DialogKeys, EnterOnTheFocusedCloseButtonOnlyCloses) {
    if (GetParam().cancel.isEmpty()) {
        GTEST_SKIP() << "no close button";
    }
    const std::function<bool()> acted = openAndType();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(tabTo(GetParam().cancel));
    if (!GetParam().defaultButton.isEmpty()) {
        EXPECT_EQ(defaultButtonOf(dialog), GetParam().cancel) << "the focused button is the default";
    }
    press(Qt::Key_Return);
    EXPECT_TRUE(closed());
    test::drainEvents();
    EXPECT_FALSE(acted()) << changes().join(u", "_s).toStdString();
}

TEST_P(DialogKeys, EscapeOnlyCloses) {
    const std::function<bool()> acted = openAndType();
    ASSERT_TRUE(dialog);
    press(Qt::Key_Escape);
    EXPECT_TRUE(closed());
    test::drainEvents();
    EXPECT_FALSE(acted()) << changes().join(u", "_s).toStdString();
}

TEST_P(DialogKeys, EnterWhereTheFocusIsAfterTypingGivesTheDefault) {
    const std::function<bool()> acted = openAndType();
    ASSERT_TRUE(dialog);
    press(Qt::Key_Enter);
    if (GetParam().enterInFieldActs) {
        EXPECT_TRUE(test::eventually(acted)) << backend.calls().join(u", "_s).toStdString();
    } else {
        EXPECT_TRUE(closed());
        test::drainEvents();
        EXPECT_FALSE(acted()) << changes().join(u", "_s).toStdString();
    }
}

TEST_P(DialogKeys, EnterOnTheFocusedActionRunsIt) {
    if (GetParam().action.isEmpty()) {
        GTEST_SKIP() << "no action button";
    }
    const std::function<bool()> acted = openAndType();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(tabTo(GetParam().action));
    press(Qt::Key_Return);
    EXPECT_TRUE(test::eventually(acted)) << changes().join(u", "_s).toStdString();
}

// The account dialogs, opened from the account screen; their action changes the account.
std::function<bool()> accountDialog(ScreenKeysTest& test, void (UserSettingsPage::*show)()) {
    auto* page = test.push(new UserSettingsPage(test.scope, test.units()));
    (page->*show)();
    return [&test] { return !test.changes().isEmpty(); };
}

const DialogCase kDialogs[] = {
    {"ChangeName",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) { return accountDialog(t, &UserSettingsPage::showUsernameDialog); },
     u"newName"_s,
     {u"neuername"_s},
     u"closeButton"_s,
     u"confirmButton"_s,
     u"confirmButton"_s,
     true},
    {"ChangeEmail",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) { return accountDialog(t, &UserSettingsPage::showEmailDialog); },
     u"newEmail"_s,
     {u"neu@example.org"_s},
     u"closeButton"_s,
     u"confirmButton"_s,
     u"confirmButton"_s,
     true},
    {"ChangePassword",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) { return accountDialog(t, &UserSettingsPage::showPasswordDialog); },
     u"oldPassword"_s,
     {u"alt"_s, u"sechs6"_s, u"sechs6"_s},
     u"closeButton"_s,
     u"confirmButton"_s,
     u"confirmButton"_s,
     true},
    {"RedeemCode",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) { return accountDialog(t, &UserSettingsPage::showCreditTokenDialog); },
     u"topUpCode"_s,
     {u"ABCD1234EFGH5678"_s},
     u"closeButton"_s,
     u"confirmButton"_s,
     u"confirmButton"_s,
     true},
    // Enter on a switch is Enter in a field.
    {"DefaultOptions",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) { return accountDialog(t, &UserSettingsPage::showDefaultOptionsDialog); },
     u"optionColor"_s,
     {},
     u"cancelButton"_s,
     u"saveButton"_s,
     u"saveButton"_s,
     true},
    {"Copies",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.askedNumber = std::make_shared<test::StartedTask<std::optional<int>>>(askCopies(&t.window, t.clock, 1));
         return [&t] { return t.askedNumber->done() && t.askedNumber->result().has_value(); };
     },
     u"optionField"_s,
     {u"4"_s},
     {},
     u"optionOkay"_s,
     u"optionOkay"_s,
     true},
    {"PageRange",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.askedText = std::make_shared<test::StartedTask<std::optional<QString>>>(askRange(&t.window, {}));
         return [&t] { return t.askedText->done() && t.askedText->result().has_value(); };
     },
     u"optionField"_s,
     {u"1-2"_s},
     {},
     u"optionOkay"_s,
     u"optionOkay"_s,
     true},
    {"PrinterNumber",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.askedText = std::make_shared<test::StartedTask<std::optional<QString>>>(selectPrinterDialog(&t.window));
         return [&t] { return t.askedText->done() && t.askedText->result().has_value(); };
     },
     u"printerNumber"_s,
     {u"44332"_s},
     {},
     {},
     {},
     true},
    // What deletes, prints or charges asks with the safe answer first.
    {"DeleteAllJobs",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.openJobList()->deleteAll();
         return [&t] { return t.backend.count(u"DELETE /jobs"_s) > 0; };
     },
     u"alertButton:Abbrechen"_s,
     {},
     u"alertButton:Abbrechen"_s,
     u"alertButton:Ja"_s,
     u"alertButton:Abbrechen"_s,
     false},
    {"PrintAllJobs",
     TargetPlatform::Android,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.openJobList()->printAll();
         return [&t] { return !t.backend.calls().filter(u"POST /printers/"_s).isEmpty(); };
     },
     u"alertButton:Abbrechen"_s,
     {},
     u"alertButton:Abbrechen"_s,
     u"alertButton:Ja"_s,
     u"alertButton:Abbrechen"_s,
     false},
    {"SpendingGuard",
     TargetPlatform::Android,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         test::runTask(t.store.insertSetting(u"print_confirm_from"_s, u"100"_s));
         emit t.openJobList()->printList()->leadingRequested(3);
         return [&t] { return !t.backend.calls().filter(u"POST /printers/"_s).isEmpty(); };
     },
     u"alertButton:Abbrechen"_s,
     {},
     u"alertButton:Abbrechen"_s,
     u"alertButton:Drucken"_s,
     u"alertButton:Abbrechen"_s,
     false},
    {"DeleteOneJob",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         t.asked = std::make_shared<test::StartedTask<bool>>(askJobDeletion(&t.window));
         return [&t] { return t.asked->done() && t.asked->result(); };
     },
     u"deletionNo"_s,
     {},
     u"deletionNo"_s,
     u"deletionYes"_s,
     {},
     false},
    {"ExitTheProgram",
     TargetPlatform::Linux,
     [](ScreenKeysTest& t) -> std::function<bool()> {
         auto* alert = new ExitAppAlert(&t.window);
         alert->setAttribute(Qt::WA_DeleteOnClose);
         // "Ja" ends the program at once; here it only tells.
         auto* yes = alert->findChild<QPushButton*>(u"yes"_s);
         QObject::disconnect(yes, &QPushButton::clicked, nullptr, nullptr);
         auto said = std::make_shared<bool>(false);
         QObject::connect(yes, &QPushButton::clicked, [said] { *said = true; });
         alert->open();
         return [said] { return *said; };
     },
     u"no"_s,
     {},
     u"no"_s,
     u"yes"_s,
     u"no"_s,
     false},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeys, testing::ValuesIn(kDialogs), test::CaseName());

Job plakat() {
    return Job::fromMap(nlohmann::json::parse(R"({"id":3,"timestamp":1700000200,)"
                                              R"("info":{"filename":"plakat.pdf","pagecount":3,"colored":3},)"
                                              R"("options":{"copies":2,"keep":true,"color":true,"a3":true,)"
                                              R"("range":"","duplex":0,"nup":1}})"));
}

// A drop-down on a screen above the home screen, and what the user had typed there.
struct DropDownCase {
    const char* name;
    std::function<QWidget*(ScreenKeysTest&)> open; // pushes the screen, gives it
    QString box;
    std::function<bool(ScreenKeysTest&)> kept;
};

class DropDownEscape : public ScreenKeysTest, public testing::WithParamInterface<DropDownCase> {};

TEST_P(DropDownEscape, ClosesOnlyTheOpenListAndASecondEscapeTheScreen) {
    start();
    QPointer<QWidget> screen = GetParam().open(*this);
    auto* box = find<QComboBox>(GetParam().box);
    ASSERT_TRUE(test::eventually([&] { return box && box->isVisible(); }));
    box->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(test::eventually([&] { return box->view()->isVisible(); })) << "the list opens";
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);

    press(Qt::Key_Escape);
    EXPECT_TRUE(test::eventually([&] { return !box->view()->isVisible(); })) << "the list closes";
    test::drainEvents();
    ASSERT_TRUE(screen && navigator->top() == screen) << "the screen stays";
    EXPECT_TRUE(GetParam().kept(*this));
    // The offscreen platform leaves the activation with the closed pop-up; a desktop gives it back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::eventually([&] { return box->hasFocus(); })) << "the focus goes back to the drop-down";

    press(Qt::Key_Escape);
    EXPECT_TRUE(test::eventually([&] { return !screen; })) << "the second Escape closes the screen";
}

const DropDownCase kDropDowns[] = {
    {"AmountOnTheCreditScreen",
     [](ScreenKeysTest& t) -> QWidget* {
         auto* page = t.push(new CreditPage(t.scope, t.units()));
         // "Benutzerdefiniert", the last entry, and an amount typed into its field.
         auto* amounts = page->findChild<QComboBox*>(u"amountChoice"_s);
         amounts->setFocus(Qt::TabFocusReason);
         press(Qt::Key_End);
         EXPECT_TRUE(test::eventually([] { return focusName() == u"customAmount"_s; }));
         QTest::keyClicks(QApplication::focusWidget(), u"50"_s);
         return page;
     },
     u"amountChoice"_s, [](ScreenKeysTest& t) { return t.find<QLineEdit>(u"customAmount"_s)->text() == u"50"_s; }},
    {"PeriodOnTheTransactionsScreen",
     [](ScreenKeysTest& t) -> QWidget* {
         t.units().journal.onRefresh();
         EXPECT_TRUE(test::settled(t.units().journal));
         return t.push(new TransactionsPage(t.scope, t.units()));
     },
     u"periodChoice"_s, [](ScreenKeysTest&) { return true; }},
    {"DuplexOnTheJobDetails",
     [](ScreenKeysTest& t) -> QWidget* { return t.push(new JobdetailsPage(t.scope, t.units(), plakat())); },
     u"duplexChoice"_s, [](ScreenKeysTest&) { return true; }},
};

INSTANTIATE_TEST_SUITE_P(Screens, DropDownEscape, testing::ValuesIn(kDropDowns), test::CaseName());

enum class BackInput { altLeft, mouseBackButton };

// The whole window as the app shell builds it: the root screen in the window's navigator, which
// answers the back action.
class WindowBackTest : public ScreenKeysTest {
public:
    void startRoot(TargetPlatform platform) {
        test::runTask(store.insertToken(u"dG9rZW4tMQ=="_s));
        startSession(platform, true, false);
        root = new RootPage(scope, *session);
        navigator->push(root);
        navigator->takeWindowBack();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(test::eventually([&] { return inner() && inner()->top()->objectName() == u"page:/"_s; }));
        ASSERT_TRUE(test::eventually([&] { return visible(u"jobRows"_s); }));
    }
    Navigator* inner() const { return root ? root->innerNavigator() : nullptr; }

    RootPage* root = nullptr;
};

struct BackCase {
    const char* name;
    TargetPlatform platform;
    // Opens what the back action should leave, above the home screen or not; gives the widget
    // that has the focus then.
    std::function<QWidget*(WindowBackTest&)> open;
    BackInput input;
    bool leaves; // false: the home screen asks before the program ends
};

class WindowBack : public WindowBackTest, public testing::WithParamInterface<BackCase> {};

TEST_P(WindowBack, WorksWhereverTheFocusIs) {
    startRoot(GetParam().platform);
    QWidget* focus = GetParam().open(*this);
    ASSERT_NE(focus, nullptr);
    focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::eventually([&] { return focus->hasFocus(); }));
    const int depth = inner()->depth();
    auto* tabs = find<QTabBar>(u"modeTabs"_s);
    const int tab = tabs ? tabs->currentIndex() : -1;

    if (GetParam().input == BackInput::altLeft) {
        press(Qt::Key_Left, Qt::AltModifier);
    } else {
        QTest::mouseClick(focus, Qt::BackButton);
    }

    if (GetParam().leaves) {
        EXPECT_TRUE(test::eventually([&] { return inner()->depth() == depth - 1; })) << "back one screen";
        return;
    }
    EXPECT_TRUE(test::eventually([&] { return visible(u"exitAppAlert"_s); })) << "asks before the program ends";
    EXPECT_EQ(inner()->depth(), 1);
    EXPECT_FALSE(visible(u"printerDialog"_s));
    if (tabs) {
        EXPECT_EQ(tabs->currentIndex(), tab) << "the tab bar never sees the key";
    }
}

QWidget* openCreditWithCustomAmount(WindowBackTest& t) {
    t.root->openRoute(u"/credit"_s);
    auto* amounts = t.find<QComboBox>(u"amountChoice"_s);
    amounts->setCurrentIndex(amounts->count() - 1);
    return t.find<QLineEdit>(u"customAmount"_s);
}
QWidget* openSettingsEntry(WindowBackTest& t) {
    t.root->openRoute(u"/settings"_s);
    return t.find(u"entry:/settings/user"_s);
}
QWidget* openJobDetailsOptions(WindowBackTest& t) {
    t.inner()->push(new JobdetailsPage(t.scope, t.units(), plakat()));
    return t.find(u"duplexChoice"_s);
}

const BackCase kBacks[] = {
    {"AltLeftInATextFieldOfTheCreditScreen", TargetPlatform::Linux, openCreditWithCustomAmount, BackInput::altLeft,
     true},
    {"MouseBackInATextFieldOfTheCreditScreen", TargetPlatform::Linux, openCreditWithCustomAmount,
     BackInput::mouseBackButton, true},
    {"AltLeftOnAButtonOfTheCreditScreen", TargetPlatform::Linux,
     [](WindowBackTest& t) {
         t.root->openRoute(u"/credit"_s);
         return t.find(u"payButton"_s);
     },
     BackInput::altLeft, true},
    {"AltLeftOnAnEntryOfTheSettings", TargetPlatform::Linux, openSettingsEntry, BackInput::altLeft, true},
    {"MouseBackOnAnEntryOfTheSettings", TargetPlatform::Linux, openSettingsEntry, BackInput::mouseBackButton, true},
    {"AltLeftOnADropDownOfTheJobDetails", TargetPlatform::Linux, openJobDetailsOptions, BackInput::altLeft, true},
    {"AltLeftOnTheJobList", TargetPlatform::Linux, [](WindowBackTest& t) { return t.find(u"jobRows"_s); },
     BackInput::altLeft, false},
    {"AltLeftOnThePhonesTabBar", TargetPlatform::Android, [](WindowBackTest& t) { return t.find(u"modeTabs"_s); },
     BackInput::altLeft, false},
    {"MouseBackOnThePhonesTabBar", TargetPlatform::Android, [](WindowBackTest& t) { return t.find(u"modeTabs"_s); },
     BackInput::mouseBackButton, false},
};

INSTANTIATE_TEST_SUITE_P(Screens, WindowBack, testing::ValuesIn(kBacks), test::CaseName());

struct HomeButtonCase {
    const char* name;
    QString button;
    QString opens; // the screen it opens
};

class EnterOnTheHomeScreen : public WindowBackTest, public testing::WithParamInterface<HomeButtonCase> {};

// The home screen opens its list's current job with Enter; a focused button keeps Enter for itself.
TEST_P(EnterOnTheHomeScreen, PressesTheFocusedButton) {
    startRoot(TargetPlatform::Linux);
    auto* button = find(GetParam().button);
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_TRUE(test::eventually([&] { return inner()->top()->objectName() == GetParam().opens; }))
        << inner()->top()->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Buttons, EnterOnTheHomeScreen,
                         testing::Values(HomeButtonCase{"TheCredit", u"creditText"_s, u"page:/credit"_s},
                                         HomeButtonCase{"ADrawerEntry", u"drawer:Einstellungen"_s,
                                                        u"page:/settings"_s}),
                         test::CaseName());

} // namespace
} // namespace quirevo
