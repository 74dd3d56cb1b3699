#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "log_capture.h"
#include "pages/drawer/main_drawer.h"
#include "pages/exit_app_alert.h"
#include "pages/root_page.h"
#include "pages/webview_page.h"
#include "platform/plugin_registry.h"
#include "platform/system_tray.h"
#include "platform/url_opener.h"
#include "platform/window_frame.h"
#include "run_task.h"
#include "session.h"
#include "user/user_bloc.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Keeps what it was given at set-up, so that a test can read the menu and run an entry's callback
// without a desktop tray.
class FakeTray final : public SystemTray {
public:
    // A later call replaces the earlier menu, so after a second start() the entries belong to the
    // page that set them last.
    bool setUp(const QString& iconPath, const QString& trayTitle, const QString& toolTip,
               std::vector<TrayMenuItem> menu) override {
        icon = iconPath;
        title = trayTitle;
        tip = toolTip;
        items = std::move(menu);
        return true;
    }
    // Runs the callback of every entry with this label. An unknown label does nothing and reports
    // nothing, so a test has to check labels() or the effect.
    void trigger(const QString& label) {
        for (const TrayMenuItem& item : items) {
            if (item.label == label) {
                item.onTriggered();
            }
        }
    }
    QStringList labels() const {
        QStringList result;
        for (const TrayMenuItem& item : items) {
            result.append(item.label);
        }
        return result;
    }
    QString icon, title, tip;
    std::vector<TrayMenuItem> items;
};

// Records show, hide and close in the order they come. Title, size and position calls are dropped,
// so a test can compare the whole list without listing the window's set-up.
class FakeFrame final : public WindowFrame {
public:
    void setTitle(const QString&) override {}
    void setMinimumSize(QSize) override {}
    void setSize(QSize) override {}
    void center() override {}
    void show() override { calls.append(u"show"_s); }
    void hide() override { calls.append(u"hide"_s); }
    void close() override { calls.append(u"close"_s); }
    QStringList calls;
};

// Reports success without opening anything, so a click on help can be checked without starting a
// browser.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// The login answers below carry this same text as a JSON string, with the quotes around it. The
// two have to change together.
constexpr const char* kToken = "dG9rZW4tMQ==";

class RootPageTest : public testing::Test {
protected:
    // The raw pointers are taken before the move because the unique_ptrs are null afterwards. They
    // let the tests reach the fakes once the registry has taken them over.
    RootPageTest() {
        settings.webHost = u"web.test"_s;
        settings.supportAddress = u"help@print.test"_s;
        auto trayPlugin = std::make_unique<FakeTray>();
        tray = trayPlugin.get();
        auto framePlugin = std::make_unique<FakeFrame>();
        frame = framePlugin.get();
        auto openerPlugin = std::make_unique<RecordingUrlOpener>();
        opener = openerPlugin.get();
        plugins.add(u"WindowFramePlugin"_s, std::move(framePlugin));
        plugins.add(u"SystemTrayPlugin"_s, std::move(trayPlugin));
        plugins.add(u"UrlOpenerPlugin"_s, std::move(openerPlugin));
    }

    // Members are destroyed in reverse order, which would end the session before the window and
    // the screens inside it. Stopping here first keeps the screens from outliving their session.
    ~RootPageTest() override { stop(); }

    void start(TargetPlatform platform = TargetPlatform::Linux) {
        stop();
        scope.platform = platform;
        session = std::make_unique<Session>(scope, clock, &backend);
        outer = new Navigator;
        outer->takeWindowBack(); // as the app shell does
        root = new RootPage(scope, *session);
        outer->push(root);
        window.setCentralWidget(outer);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The screens go first, then the session, as in the app shell.
    void stop() {
        // Deleting null does nothing, so the first start() and a repeated stop() both work. The
        // page is not deleted separately; its pointer is cleared so that it can't be used after
        // the navigator is gone.
        delete outer;
        outer = nullptr;
        root = nullptr;
        session.reset();
    }

    // Searches all descendants of the window, whichever page they are on, and gives null when none
    // has both the name and the type. A widget that is found may still be hidden.
    template <class T = QWidget>
    T* find(const QString& name) const {
        return window.findChild<T*>(name);
    }
    // Existence alone is not enough: a covered login screen still has its field. isVisible() also
    // needs every ancestor up to the window to be shown.
    bool loginShown() const {
        auto* field = find<QLineEdit>(u"username"_s);
        return field && field->isVisible();
    }
    // The checks run from left to right, so a missing inner navigator or an empty one gives false
    // instead of a null access. The page for the route "/" has the object name "page:/". Needs a
    // started page, as root is null before start().
    bool mainShown() const {
        return root->innerNavigator() && root->innerNavigator()->isVisible() && root->innerNavigator()->top() &&
               root->innerNavigator()->top()->objectName() == u"page:/"_s;
    }
    // The login screen drawn for a refused login shows its message one second later.
    void showDueMessage() {
        // Advancing the clock before the login screen has scheduled its call would leave the
        // message a full second away. The wait makes sure there is a call to run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCalls() > 0; }, 3000));
        clock.advance(1s);
    }
    // A missing or hidden message gives an empty text, so callers can poll for the expected words
    // without first checking that the label exists.
    QString snackText() const {
        auto* snack = find<QLabel>(u"snackBar"_s);
        return snack && snack->isVisible() ? snack->text() : QString();
    }
    // Expects a fresh form: the keys are added to whatever text is there, and the click on the
    // remember box toggles it rather than setting it.
    void typeLogin(const QString& user, const QString& password, bool remember) {
        QTest::keyClicks(find<QLineEdit>(u"username"_s), user);
        QTest::keyClicks(find<QLineEdit>(u"password"_s), password);
        if (remember) {
            QTest::mouseClick(find<QAbstractButton>(u"persistent"_s), Qt::LeftButton);
        }
        QTest::mouseClick(find<QAbstractButton>(u"login"_s), Qt::LeftButton);
    }

    // Members are built in the order they stand here. The preference units need the store, the
    // scope needs everything passed to it, and the session comes after the scope.
    test::FakeBackend backend;
    test::FakeClock clock;
    test::FakeDBStore store;
    AppSettings settings;
    PluginRegistry plugins;
    FakeTray* tray = nullptr;
    FakeFrame* frame = nullptr;
    RecordingUrlOpener* opener = nullptr;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    UnitPtr<CameraBloc> camera = makeUnit<CameraBloc>(store);
    UnitPtr<LocaleBloc> locale = makeUnit<LocaleBloc>(QStringList{u"en"_s, u"de"_s});
    AppScope scope{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale, clock};
    QMainWindow window;
    std::unique_ptr<Session> session;
    Navigator* outer = nullptr;
    RootPage* root = nullptr;
};

// Nothing is stored, so no login can be attempted. The written camera default shows that the
// preference units have started although nobody is logged in.
TEST_F(RootPageTest, FirstStartShowsTheLoginAndStartsThePreferenceUnits) {
    start();

    EXPECT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.writes().contains({u"camera_disabled"_s, u"false"_s}); }, 2000));
    EXPECT_GE(store.openCount(), 1);
    // Checked after both waits, when a request made at start would have had time to be recorded.
    EXPECT_TRUE(backend.sent().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(u"username"_s));
}

// No answer is queued: the stored token alone has to lead to the main screen. The user name field
// must not exist at all, not merely be hidden.
TEST_F(RootPageTest, StoredTokenLogsInWithoutAsking) {
    test::runTask(store.insertToken(QString::fromLatin1(kToken)));
    start();

    EXPECT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));
    EXPECT_FALSE(find<QLineEdit>(u"username"_s));
    EXPECT_EQ(session->authBloc().token(), QString::fromLatin1(kToken));
}

// Both rounds share one store, so the tokens are cleared before each start(). Otherwise a leftover
// token would skip the login form.
TEST_F(RootPageTest, RememberedLoginStoresTheTokenAndAPlainOneDoesNot) {
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        test::runTask(store.clearTokens());
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
        backend.replyJson(200, "\"dG9rZW4tMQ==\"");
        typeLogin(u"demo"_s, u"demo1234 "_s, remember);

        ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));
        if (remember) {
            // The main screen can appear before the token has been written, so the remembered
            // round waits for it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return store.token().has_value(); }, 3000));
        }
        EXPECT_EQ(store.token().has_value(), remember);
        if (remember) {
            EXPECT_EQ(*store.token(), QString::fromLatin1(kToken));
        }
    }
}

// A remembered login that could not go into a credential store is kept in the database file; the
// user hears so right after the login and may take the remembering back.
struct KeptCase {
    const char* name;
    TokenStorage storage;
    QString message; // empty: nothing to say
};

class RememberedLoginKept : public RootPageTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(RememberedLoginKept, OutsideACredentialStoreIsToldAndCanBeTakenBack) {
    store.storeTokensIn(GetParam().storage);
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    backend.replyJson(200, "\"dG9rZW4tMQ==\"");
    typeLogin(u"demo"_s, u"demo1234"_s, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown() && store.token().has_value(); }, 3000));

    if (GetParam().message.isEmpty()) {
        test::drainEvents();
        EXPECT_FALSE(snackText().contains(u"Schlüsselbund"_s)) << snackText().toStdString();
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText() == GetParam().message; }, 3000)) << snackText().toStdString();
    auto* action = find<QAbstractButton>(u"snackBarAction"_s);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), u"Nicht merken"_s);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store.token().has_value(); }, 3000));
    EXPECT_TRUE(mainShown()) << "the login goes on until the program ends";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, RememberedLoginKept,
    testing::Values(KeptCase{"InTheKeychain", TokenStorage::Keychain, {}},
                    KeptCase{"NoKeychain", TokenStorage::FileWithoutKeychain,
                             u"Kein Schlüsselbund vorhanden: Der Login wird in einer Datei gemerkt, die nur du "
                             "lesen kannst"_s},
                    KeptCase{"KeychainRefused", TokenStorage::FileKeychainRefused,
                             u"Der Schlüsselbund hat den Login nicht angenommen: Er wird in einer Datei gemerkt, "
                             "die nur du lesen kannst"_s}),
    test::CaseName());

// The 401 is queued before the form is sent. Afterwards the user name is still filled in but the
// password has to be typed again.
TEST_F(RootPageTest, RefusedLoginShowsItsMessageOnTheLoginScreen) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    backend.reply(401);
    typeLogin(u"demo"_s, u"wrong"_s, false);
    showDueMessage();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return snackText() == u"Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden"_s; }, 3000));
    ASSERT_TRUE(loginShown());
    // The form behind the progress screen was replaced; the user name and the choice stay.
    EXPECT_EQ(find<QLineEdit>(u"username"_s)->text(), u"demo"_s);
    EXPECT_TRUE(find<QLineEdit>(u"password"_s)->text().isEmpty());
}

TEST_F(RootPageTest, UnreachableServiceLeavesTheLoginUsableAndSaysSo) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    backend.failWith(u"Connection refused"_s, Unreached::Refused);
    typeLogin(u"demo"_s, u"demo1234"_s, false);
    showDueMessage();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return snackText() == u"Keine Verbindung zum Dienst: Er nimmt gerade keine Verbindungen an. Bitte versuche "
                                  "es später noch einmal"_s;
        },
        3000))
        << snackText().toStdString();
    ASSERT_TRUE(loginShown());
    EXPECT_TRUE(find<QLineEdit>(u"username"_s)->isEnabled());
}

// A refusal may come while the user is anywhere, so a dialog and an extra page are opened first.
// Ending the login has to clear both, as well as the stored token.
TEST_F(RootPageTest, A401FromAnyUnitClosesDialogsForgetsTheTokenAndReturnsToTheLogin) {
    test::runTask(store.insertToken(QString::fromLatin1(kToken)));
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));
    // The units' first fetches and the home screen's fetch of the jobs find no answer; the refusals
    // below are for what comes next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 5; }, 3000));
    // Handles what the five startup requests have left in the event queue before any refusal is
    // queued. A startup request sent later could take one of the 401 answers meant for the
    // refresh.
    QCoreApplication::processEvents();
    // open() returns at once, unlike exec(), so the test can go on while the modal dialog is up.
    // The page pushed next brings the outer navigator to depth 2, and the test expects 1 at the
    // end.
    auto* dialog = new QDialog(&window);
    dialog->open();
    outer->push(new QWidget);
    ASSERT_TRUE(dialog->isVisible());

    // The units fetch at login: the first (the job list) is refused, the rest and the logout too.
    for (int i = 0; i < 8; ++i) {
        backend.reply(401);
    }
    // One refused unit is enough to end the whole login; nothing here calls logout directly.
    session->units().joblist.onRefresh();

    EXPECT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 3000));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(outer->depth(), 1);
    EXPECT_FALSE(store.token().has_value());
    showDueMessage();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return snackText() == u"Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden"_s; }, 3000));
}

// Forces the unlucky order. The token's write is held, later store calls are let through, the
// logout runs, and then the old write is released. If that write simply went ahead, the token
// would come back after the logout and log the user in at the next start.
TEST_F(RootPageTest, ALogoutWhileTheRememberedTokenIsBeingWrittenLeavesNoToken) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    store.holdWrites(); // a slow keychain
    backend.replyJson(200, "\"dG9rZW4tMQ==\"");
    typeLogin(u"demo"_s, u"demo1234"_s, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.waitingWrites() == 1; }, 3000));
    store.holdNoMore(); // the logout's deletion overtakes the write
    // The single queued answer went to the login, so the return to the login screen must not
    // depend on the service confirming the logout.
    session->logout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 3000));
    store.release();
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.waitingWrites() == 0; }, 1000));
    // An absence can't be polled for, as it would be true too early. Emptying the event queue
    // first gives a late write the chance to show itself.
    test::drainEvents();
    EXPECT_FALSE(store.token().has_value());
}

// Three units are refused at nearly the same time. Without a guard each refusal could end the
// login again, which would show up as more than one signal or more than one logout event.
TEST_F(RootPageTest, RefusalsFromSeveralUnitsEndTheLoginOnce) {
    test::runTask(store.insertToken(QString::fromLatin1(kToken)));
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 5; }, 3000));
    QCoreApplication::processEvents();
    // Attached after the startup requests are through, so the signal count and the captured log
    // cover the refusals alone.
    QSignalSpy expired(session.get(), &Session::loginExpired);
    test::LogCapture capture;
    for (int i = 0; i < 8; ++i) {
        backend.reply(401);
    }
    session->units().joblist.onRefresh();
    session->units().user.onRefresh();
    session->units().journal.onRefresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 3000));
    // The login screen may show while later refusals are still on their way. They have to be
    // handled before the counts mean anything.
    test::drainEvents();
    EXPECT_EQ(expired.size(), 1);
    EXPECT_EQ(capture.lines().filter(u"Event: Logout"_s).size(), 1) << capture.lines().join(u'\n').toStdString();
}

// The dialog must be destroyed, not just hidden, which is why the last check looks for a null
// result from find().
TEST_F(RootPageTest, TheAboutBoxOpenWhenTheLoginEndsGoesWithTheScreens) {
    test::runTask(store.insertToken(QString::fromLatin1(kToken)));
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.sent().size() == 5; }, 3000));
    QCoreApplication::processEvents();
    auto* drawer = find<MainDrawer>(u"drawer"_s);
    ASSERT_TRUE(drawer);
    // The refusal comes while the box is up (for a box run in an event loop of its own, inside that
    // loop), and a slow keychain keeps the login's end from closing the box before the screens go.
    store.holdWrites();
    // Set up before showAbout() because that call may not return until the box closes. The zero
    // timer fires as soon as an event loop runs, whichever loop that is.
    QTimer::singleShot(0, &window, [&] {
        for (int i = 0; i < 8; ++i) {
            backend.reply(401);
        }
        session->units().user.onRefresh();
    });
    drawer->showAbout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 3000));
    // Released after the login screen is back, so the box had to cope with its screens being
    // replaced while the store was still held.
    store.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QDialog>(u"aboutDialog"_s) == nullptr; }, 3000));
}

// Differs from a refused login, which keeps the user name. After a login that succeeded and then
// ended, neither the name nor the remember choice may pass to the next person.
TEST_F(RootPageTest, AfterTheLoginEndsTheFormStartsAfreshForTheNextPerson) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    backend.replyJson(200, "\"dG9rZW4tMQ==\"");
    typeLogin(u"anna"_s, u"geheim"_s, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));

    // Answers the logout request; 204 is success without a body.
    backend.reply(204);
    session->authBloc().onLogout();

    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 3000));
    EXPECT_EQ(find<QLineEdit>(u"username"_s)->text(), QString());
    EXPECT_FALSE(find<QAbstractButton>(u"persistent"_s)->isChecked()) << "the next login would be remembered";
}

// Two messages run on the same fake clock. The registration screen shows its own for two seconds
// and then closes; the login screen's falls due after one second, while it is covered, and must
// wait until it can be seen.
TEST_F(RootPageTest, RegistrationMessageShowsOnceTheRegistrationScreenHasClosed) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    QTest::mouseClick(find<QAbstractButton>(u"register"_s), Qt::LeftButton);
    ASSERT_EQ(outer->depth(), 2);
    // The first pair names its type, which lets the compiler work out the element type of the
    // list; the braced pairs after it are converted to that.
    for (const auto& [field, text] : {std::pair{u"newUsername"_s, u"neuling"_s},
                                      {u"newPassword"_s, u"geheim1"_s},
                                      {u"newPasswordConfirmation"_s, u"geheim1"_s},
                                      {u"newEmail"_s, u"neu@example.org"_s}}) {
        QTest::keyClicks(find<QLineEdit>(field), text);
    }
    backend.reply(204);
    QTest::mouseClick(outer->top()->findChild<QAbstractButton*>(u"submitRegistration"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText() == u"Registrierung erfolgreich"_s; }, 3000));

    clock.advance(1s); // the login screen's message is due, but the registration screen covers it
    EXPECT_EQ(snackText(), u"Registrierung erfolgreich"_s);
    clock.advance(1s); // the registration screen's message ends and the screen closes
    ASSERT_TRUE(QTest::qWaitFor([&] { return outer->depth() == 1; }, 3000));

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return snackText() == u"Registrierung erfolgreich, bitte logge dich nun ein"_s; }, 3000));
    // The new name is carried over to the login form, so the user only has to enter the password.
    EXPECT_EQ(find<QLineEdit>(u"username"_s)->text(), u"neuling"_s);
}

// The held write spans the shutdown: it starts under a live session, and release() lets it fail
// when the page and session no longer exist. The failure has to be chosen before the release, or
// the write would succeed.
TEST_F(RootPageTest, QuittingWhileTheRememberedTokenIsBeingWrittenTouchesNothingThatIsGone) {
    test::LogCapture capture; // logging on: an error handler that ran on a dead page would read it
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    // The preference units' first write is done; the next one held is the token's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.writes().contains({u"camera_disabled"_s, u"false"_s}); }, 3000));
    store.holdWrites();
    backend.replyJson(200, "\"dG9rZW4tMQ==\"");
    typeLogin(u"demo"_s, u"demo1234"_s, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.waitingWrites() == 1; }, 3000));

    // The write fails after the screens and the session are gone: its error handling must not
    // touch them (the sanitizer build reports any such access).
    store.failWrites(u"disk full"_s);
    stop();
    store.release();
    // Gives the error handling queued by the release its turn while the test is still running.
    // Without it a late access would go unnoticed here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.token().has_value());
}

// The entries are compared in order and before any is triggered, since trigger() ignores unknown
// labels and a renamed entry would otherwise show up as a missing call.
TEST_F(RootPageTest, TrayEntryShowsAndHides) {
    start();
    EXPECT_EQ(tray->icon, u":/images/icon_hires.png"_s);
    EXPECT_EQ(tray->title, u"Orbel Quirevo"_s);
    EXPECT_EQ(tray->tip, u"Orbel Quirevo"_s);
    ASSERT_EQ(tray->labels(), (QStringList{u"Show"_s, u"Hide"_s, u"Exit"_s}));
    tray->trigger(u"Hide"_s);
    tray->trigger(u"Show"_s);
    EXPECT_EQ(frame->calls, (QStringList{u"hide"_s, u"show"_s}));
}

// The child reports through its exit code. 0 means the loop was ended by the tray entry and the
// frame saw hide, then close; 98 means other frame calls; 99 means nothing ended the loop within
// five seconds. FakeFrame::close() just records, so closing the frame can't be what ends the loop.
TEST_F(RootPageTest, TrayExitEndsTheProgramEvenWhileTheWindowIsHidden) {
    start();
    // Ending the event loop leaves this process unable to run another, so it happens in a child.
    EXPECT_EXIT(
        {
            tray->trigger(u"Hide"_s);
            QEventLoop program;
            QTimer::singleShot(0, &program, [&] { tray->trigger(u"Exit"_s); });
            QTimer::singleShot(5000, &program, [&] { program.exit(99); });
            const int code = program.exec();
            std::_Exit(frame->calls == QStringList{u"hide"_s, u"close"_s} ? code : 98);
        },
        testing::ExitedWithCode(0), "");
}

// The tray plugin is registered here too, so the empty menu results from the platform and not from
// a missing plugin.
TEST_F(RootPageTest, PhonesHaveNoTrayEntry) {
    start(TargetPlatform::Android);
    EXPECT_TRUE(tray->items.empty());
}

// The host comes from the settings given in the fixture; the path is fixed. One click must lead to
// one call.
TEST_F(RootPageTest, HelpOnTheDesktopOpensTheGuideInTheBrowser) {
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    QTest::mouseClick(find<QAbstractButton>(u"help"_s), Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first(), QUrl(u"https://web.test/service/dadevavarad/quirevo-anleitung/"_s));
}

// Alt+Left is sent to the root page as the back action. The second half opens two pages and then
// restarts: the depth falls to 1, and the token is unchanged, so restarting the navigation is not
// a logout.
TEST_F(RootPageTest, BackActionLeavesAPageAndRestartingTheNavigationReturnsToTheFirst) {
    test::runTask(store.insertToken(QString::fromLatin1(kToken)));
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(); }, 3000));

    ASSERT_TRUE(root->openRoute(u"/settings"_s));
    EXPECT_EQ(root->innerNavigator()->top()->objectName(), u"page:/settings"_s);
    QTest::keyClick(root, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(mainShown());

    root->openRoute(u"/settings"_s);
    root->openRoute(u"/settings/user"_s);
    root->restartNavigation();
    EXPECT_TRUE(mainShown());
    EXPECT_EQ(root->innerNavigator()->depth(), 1);
    EXPECT_EQ(session->authBloc().token(), QString::fromLatin1(kToken));
}

// The guide has the same address as on the desktop but is pushed over the login as a page of the
// outer navigator, giving depth 2. The URL opener must stay unused.
TEST_F(RootPageTest, HelpOnAPhoneOpensTheGuideInsideTheApp) {
    start(TargetPlatform::Android);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(); }, 2000));
    QTest::mouseClick(find<QAbstractButton>(u"help"_s), Qt::LeftButton);

    EXPECT_TRUE(opener->opened.isEmpty());
    ASSERT_EQ(outer->depth(), 2);
    auto* page = qobject_cast<WebviewPage*>(outer->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentAddress(), QUrl(u"https://web.test/service/dadevavarad/quirevo-anleitung/"_s));
    auto* title = page->findChild<QLabel*>(u"topBarTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Anleitung"_s);
}

// Makes the dialogs of a style lay out their buttons by one desktop's habit.
class ButtonLayoutStyle final : public QProxyStyle {
public:
    explicit ButtonLayoutStyle(int layout)
        : m_layout(layout) {}
    // Replaces this one hint and passes the others to the base style, so nothing but the button
    // order differs between the runs.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        return hint == SH_DialogButtonLayout ? m_layout : QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int m_layout;
};

class ExitAppAlertLayout : public testing::TestWithParam<int> {};

// Qt's layouts disagree by themselves: the Windows one puts accepting buttons before rejecting
// ones, the Mac one the other way round. The dialog has to keep one order under all of them.
TEST_P(ExitAppAlertLayout, NeinComesBeforeJa) {
    // Declared before the dialog so that it is destroyed after it. setStyle() does not take
    // ownership, and the dialog needs a living style until its end.
    ButtonLayoutStyle style(GetParam());
    ExitAppAlert alert;
    alert.setStyle(&style);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    const QWidget* no = alert.findChild<QAbstractButton*>(u"no"_s);
    const QWidget* yes = alert.findChild<QAbstractButton*>(u"yes"_s);
    // Both positions are mapped to the dialog, because x() alone is relative to each button's
    // direct parent.
    EXPECT_LT(no->mapTo(&alert, QPoint()).x(), yes->mapTo(&alert, QPoint()).x());
}

// Test names may hold only letters, digits and underscores and must be unique within the suite.
// The default branch serves the Android layout, so a further layout needs a case of its own.
std::string layoutName(const testing::TestParamInfo<int>& info) {
    switch (info.param) {
    case QDialogButtonBox::WinLayout:
        return "Windows";
    case QDialogButtonBox::MacLayout:
        return "Mac";
    case QDialogButtonBox::KdeLayout:
        return "Kde";
    case QDialogButtonBox::GnomeLayout:
        return "Gnome";
    default:
        return "Android";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ExitAppAlertLayout,
                         testing::Values(QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout,
                                         QDialogButtonBox::KdeLayout, QDialogButtonBox::GnomeLayout,
                                         QDialogButtonBox::AndroidLayout),
                         layoutName);

// Answering no just closes the dialog and the test goes on in the same process. Answering yes ends
// the program, so that click happens in a child, where 99 would mean that the loop was still
// running after five seconds.
TEST(ExitAppAlertTest, NoKeepsTheProgramAndYesEndsItWithCodeZero) {
    ExitAppAlert alert;
    alert.open();
    QTest::mouseClick(alert.findChild<QAbstractButton*>(u"no"_s), Qt::LeftButton);
    EXPECT_EQ(alert.result(), QDialog::Rejected);
    EXPECT_FALSE(alert.isVisible());

    // Opened again because the first answer has closed it, and before the child runs, which clicks
    // in the visible dialog.
    alert.open();
    EXPECT_EXIT(
        {
            QEventLoop program;
            QTimer::singleShot(0, &alert,
                               [&] { QTest::mouseClick(alert.findChild<QAbstractButton*>(u"yes"_s), Qt::LeftButton); });
            QTimer::singleShot(5000, &program, [&] { program.exit(99); });
            std::_Exit(program.exec());
        },
        testing::ExitedWithCode(0), "");
}

// An exchange without an answer says what kept it away; only the unit's own time-out blames the line.
struct UnreachedCase {
    const char* name;
    ApiException error;
    QString message;
};

class LoginUnreachedMessage : public testing::TestWithParam<UnreachedCase> {};

TEST_P(LoginUnreachedMessage, SaysWhatHappened) {
    EXPECT_EQ(loginErrorMessage(GetParam().error, u"help@print.test"_s), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LoginUnreachedMessage,
    testing::Values(
        UnreachedCase{"OwnTimeOut", ApiException(0, u"_postToken: connection timed out"_s),
                      u"Der Login dauert zu lange, bitte überprüfe deine Internetverbindung"_s},
        UnreachedCase{"Refused", ApiException::noAnswer(u"Connection refused"_s, Unreached::Refused),
                      u"Keine Verbindung zum Dienst: Er nimmt gerade keine Verbindungen an. Bitte versuche es später "
                      "noch einmal"_s},
        UnreachedCase{"UnknownHost", ApiException::noAnswer(u"Host not found"_s, Unreached::UnknownHost),
                      u"Der Dienst wurde nicht gefunden, bitte überprüfe deine Internetverbindung"_s},
        UnreachedCase{"Certificate", ApiException::noAnswer(u"SSL handshake failed"_s, Unreached::Certificate),
                      u"Die Verbindung zum Dienst ist nicht sicher: Sein Zertifikat wurde abgelehnt"_s},
        UnreachedCase{"ClockBehind", ApiException::noAnswer(u"SSL handshake failed"_s, Unreached::ClockBehind),
                      u"Das Zertifikat des Dienstes ist nach der Uhr dieses Geräts noch nicht gültig, bitte überprüfe "
                      "Datum und Uhrzeit"_s},
        UnreachedCase{"ConnectionLost", ApiException::noAnswer(u"Remote host closed"_s),
                      u"Die Verbindung zum Dienst wurde unterbrochen, bitte überprüfe deine Internetverbindung"_s}),
    test::CaseName());

// The name becomes part of the test's name, so it has to be unique and free of spaces.
struct MessageCase {
    std::string name;
    int status;
    QString message;
};

class LoginErrorMessage : public testing::TestWithParam<MessageCase> {};

// The support address is passed for every status, but the expected texts contain it only for
// server errors.
TEST_P(LoginErrorMessage, DependsOnTheStatus) {
    EXPECT_EQ(loginErrorMessage(ApiException(GetParam().status, std::nullopt), u"help@print.test"_s),
              GetParam().message);
}

// The cases sit on the edges of the ranges: 400 and 499 share one text, 500 and 599 another, while
// 302 and 600 lie outside and fall back to the exception's own text. 401 is inside the first range
// but has its own message, so it has to be decided before the range is. The fallback texts are
// built with toString() so that its wording isn't fixed here.
INSTANTIATE_TEST_SUITE_P(
    Statuses, LoginErrorMessage,
    testing::Values(MessageCase{"timeout", 0, u"Der Login dauert zu lange, bitte überprüfe deine Internetverbindung"_s},
                    MessageCase{"unauthorized", 401, u"Fehler: Name oder Passwort ist falsch/Nutzer nicht vorhanden"_s},
                    MessageCase{"badRequest", 400,
                                u"Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten"_s},
                    MessageCase{"paymentRequired", 402,
                                u"Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten"_s},
                    // The service's answer to too many failed logins.
                    MessageCase{"tooManyRequests", 429,
                                u"Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten"_s},
                    MessageCase{"last4xx", 499,
                                u"Fehler: Anfrage war fehlerhaft. Falls mehr Fehler auftreten bitte App neu starten"_s},
                    MessageCase{"server", 500, u"Fehler: Fehler auf dem Server - Bitte unter help@print.test melden"_s},
                    MessageCase{"last5xx", 599,
                                u"Fehler: Fehler auf dem Server - Bitte unter help@print.test melden"_s},
                    MessageCase{"redirect", 302, u"Fehler: "_s + ApiException(302, std::nullopt).toString()},
                    MessageCase{"beyond", 600, u"Fehler: "_s + ApiException(600, std::nullopt).toString()}),
    test::CaseName());

} // namespace
} // namespace quirevo
