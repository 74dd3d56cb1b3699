#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "db/db_store.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_backend.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_keychain.h"
#include "fake_path_provider.h"
#include "fake_system_color_scheme.h"
#include "log_capture.h"
#include "pages/root_page.h"
#include "pages/settings/settings_tile.h"
#include "platform/plugin_registry.h"
#include "quirevo.h"
#include "routing_backend.h"
#include "run_task.h"
#include "session.h"
#include "widgets/navigator.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The whole shell on a real database file in a temporary folder; only the service is a fake.
class AppShellTest : public testing::Test {
protected:
    // The registry takes ownership of the provider, so the plain pointer has to be taken before
    // the move.
    AppShellTest() {
        auto paths = std::make_unique<test::FakePathProvider>();
        folders = paths.get();
        plugins.add(u"PathProviderPlugin"_s, std::move(paths));
    }
    // The shell changes the default locale of the whole process; without this reset an English
    // test would affect those that run after it.
    ~AppShellTest() override { QLocale::setDefault(QLocale(u"de"_s)); }

    std::unique_ptr<Quirevo> startShell(QMainWindow& window) {
        auto shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &backend);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return shell;
    }
    static bool mainShown(Quirevo& shell) {
        Navigator* inner = shell.rootPage() ? shell.rootPage()->innerNavigator() : nullptr;
        return inner && inner->isVisible() && inner->top() && inner->top()->objectName() == u"page:/"_s;
    }
    static QString text(QMainWindow& window, const QString& name) {
        auto* label = window.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    static QString tip(QMainWindow& window, const QString& name) {
        auto* widget = window.findChild<QWidget*>(name);
        return widget ? widget->toolTip() : QString();
    }
    static bool loginShown(QMainWindow& window) {
        auto* field = window.findChild<QLineEdit*>(u"username"_s);
        return field && field->isVisible();
    }

    // Shared by all shells of one test: a secret written in the first run is still in the keychain
    // for the second.
    test::FakeBackend backend;
    test::FakeClock clock;
    test::FakeKeychain keychain;
    test::FakePathProvider* folders = nullptr;
    PluginRegistry plugins;
    AppSettings settings;
};

TEST_F(AppShellTest, RememberedLoginIsUsedAtTheNextStart) {
    {
        // This block is the first run. Leaving it destroys the shell and the window, so the second
        // run can learn of the login from the database and the keychain alone.
        QMainWindow window;
        auto shell = startShell(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(window); }, 3000));
        // The answer must be in place before Return sends the login. It is a JSON string, so the
        // token stored later is the text without the quotation marks.
        backend.replyJson(200, "\"dG9rZW4tMQ==\"");
        QTest::keyClicks(window.findChild<QLineEdit*>(u"username"_s), u"demo"_s);
        QTest::keyClicks(window.findChild<QLineEdit*>(u"password"_s), u"demo1234"_s);
        QTest::mouseClick(window.findChild<QAbstractButton*>(u"persistent"_s), Qt::LeftButton);
        QTest::keyClick(window.findChild<QLineEdit*>(u"password"_s), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(*shell); }, 3000));
        // Remembering is not awaited by the screens; wait until the row is there before quitting.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::runTask(shell->store().getCurrentToken()) == u"dG9rZW4tMQ=="_s; }, 3000));
        EXPECT_EQ(keychain.secrets().size(), 1);
    }
    // Taken between the two runs, so a request made by the second start would raise the count.
    const qsizetype requestsBefore = backend.sent().size();

    QMainWindow window;
    auto shell = startShell(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainShown(*shell); }, 3000));
    EXPECT_EQ(shell->session().authBloc().token(), u"dG9rZW4tMQ=="_s);
    EXPECT_EQ(backend.sent().size(), requestsBefore) << "a token login needs no password";
}

TEST_F(AppShellTest, StoredEnglishIsAppliedShortlyAfterStart) {
    {
        QMainWindow window;
        auto shell = startShell(window);
        // The row is written straight to the store, not chosen through the locale bloc, so the
        // English seen in the second run comes from reading it at start.
        test::runTask(shell->store().openDb());
        test::runTask(shell->store().insertSetting(u"locale"_s, u"en"_s));
    }
    QMainWindow window;
    auto shell = startShell(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->localeBloc().state() == u"en"_s; }, 3000));
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

TEST_F(AppShellTest, StartingWithEnglishStoredShowsTheLoginInEnglish) {
    {
        QMainWindow window;
        auto shell = startShell(window);
        test::runTask(shell->store().openDb());
        test::runTask(shell->store().insertSetting(u"locale"_s, u"en"_s));
    }
    QMainWindow window;
    auto shell = startShell(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown(window); }, 3000));
    // The login may appear before the stored language has been read, so its text is waited for
    // rather than checked at once. The field is looked up anew on each poll, in case it is
    // rebuilt.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.findChild<QLineEdit*>(u"username"_s)->accessibleName() == u"Username/SN"_s; }, 3000))
        << window.findChild<QLineEdit*>(u"username"_s)->accessibleName().toStdString();
    EXPECT_EQ(window.findChild<QAbstractButton*>(u"register"_s)->text(), u"Register"_s);
}

// The shell ends before its database has opened: the stored language that the closed store
// then fails to give reaches no shell.
TEST_F(AppShellTest, AShellEndedBeforeItsStoreAnsweredTakesNoLanguage) {
    test::LogCapture log;
    {
        QMainWindow window;
        auto shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &backend);
    }
    test::drainEvents();
    EXPECT_FALSE(log.contains(u"stored language not read"_s)) << log.lines().join(u'\n').toStdString();
}

// However late the database answers, the first login form is in the stored language: none in
// German comes first, to be replaced (with what was typed into it) once the language is known.
TEST_F(AppShellTest, TheFirstLoginFormWaitsForTheStoredLanguage) {
    auto owned = std::make_unique<test::FakeDBStore>(QMap<QString, QString>{{u"locale"_s, u"en"_s}});
    test::FakeDBStore& store = *owned;
    store.holdOpening();
    QMainWindow window;
    auto shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &backend, std::move(owned));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::drainEvents();
    EXPECT_EQ(window.findChild<QLineEdit*>(u"username"_s), nullptr) << "no login before the language is known";

    store.openNow();
    QLineEdit* username = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (username = window.findChild<QLineEdit*>(u"username"_s)) != nullptr; }));
    EXPECT_EQ(username->accessibleName(), u"Username/SN"_s);
    // What is typed goes to the user name, although the form came after the window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::eventually([&] { return QApplication::focusWidget() == username; }))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s).toStdString();
    QTest::keyClicks(QApplication::focusWidget(), u"demo"_s);
    ASSERT_TRUE(test::eventually([&] { return shell->localeBloc().state() == u"en"_s; }));
    test::drainEvents();
    EXPECT_EQ(window.findChild<QLineEdit*>(u"username"_s), username) << "the form was not drawn anew";
    EXPECT_EQ(username->text(), u"demo"_s);
    EXPECT_EQ(window.findChild<QAbstractButton*>(u"register"_s)->text(), u"Register"_s);
}

// A database that does not answer still gets the login, in German; the stored language comes
// when it answers, and what was typed stays.
TEST_F(AppShellTest, WithoutAnAnswerFromTheDatabaseTheLoginAppearsInGermanAfterAWhile) {
    auto owned = std::make_unique<test::FakeDBStore>(QMap<QString, QString>{{u"locale"_s, u"en"_s}});
    test::FakeDBStore& store = *owned;
    store.holdOpening();
    QMainWindow window;
    auto shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &backend, std::move(owned));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock.advance(2s);
    test::drainEvents();
    EXPECT_EQ(window.findChild<QLineEdit*>(u"username"_s), nullptr);

    clock.advance(1s);
    QLineEdit* username = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (username = window.findChild<QLineEdit*>(u"username"_s)) != nullptr; }));
    EXPECT_EQ(username->accessibleName(), u"Nutzername/SN"_s);
    QTest::keyClicks(username, u"demo"_s);

    store.openNow();
    ASSERT_TRUE(test::eventually([&] {
        auto* field = window.findChild<QLineEdit*>(u"username"_s);
        return field && field->accessibleName() == u"Username/SN"_s;
    }));
    EXPECT_EQ(window.findChild<QLineEdit*>(u"username"_s)->text(), u"demo"_s);
}

TEST_F(AppShellTest, NeustartInTheLanguageScreenShowsTheHomeScreenInEnglishAtOnce) {
    // A service with an empty job list: a refused list would close the screens opened below.
    test::RoutingBackend service;
    // Answers are tied to method and path here, because the home screen makes several requests
    // whose order the test shouldn't depend on.
    service.on(u"GET"_s, u"/jobs"_s, 200, "[]");
    service.on(u"GET"_s, u"/jobs/queue"_s, 200, "[]");
    service.on(u"GET"_s, u"/user"_s, 200, R"({"name":"demo","email":"","id":1,"credit":0})");
    QMainWindow window;
    // startShell would pass the fixture's own backend, so the shell is built by hand with the
    // routed one.
    auto shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &service);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The check at start has to be over first, so that it can't interfere with the token login
    // that follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->session().isStartCheckDone(); }, 3000));
    shell->session().authBloc().onTokenLogin(u"dG9rZW4tMQ=="_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(*shell); }, 3000));
    EXPECT_EQ(tip(window, u"uploadFab"_s), u"Dokumente hinzufügen"_s);
    // The home screen has its list: nothing from the start is left to redraw the screens.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* empty = window.findChild<QWidget*>(u"emptyText"_s);
            return empty && empty->isVisible();
        },
        3000));
    // Two pages are stacked on the home screen, so the later wait for depth 1 proves that both
    // were removed.
    shell->rootPage()->openRoute(u"/settings"_s);
    shell->rootPage()->openRoute(u"/settings/language"_s);
    SettingsTile* english = nullptr;
    // The assignment inside the condition keeps the widget for use after the wait; it stays null
    // until the page has built its tiles.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (english = window.findChild<SettingsTile*>(u"language:en"_s)) != nullptr; }, 3000));
    english->click();
    QAbstractButton* neustart = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (neustart = window.findChild<QAbstractButton*>(u"snackBarAction"_s)) != nullptr; }, 3000));
    EXPECT_EQ(neustart->text(), u"Neustart"_s) << "the message itself is still German";

    neustart->click();

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mainShown(*shell) && shell->rootPage()->innerNavigator()->depth() == 1; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip(window, u"uploadFab"_s) == u"Add documents"_s; }, 3000))
        << tip(window, u"uploadFab"_s).toStdString();
    // The routed user has an empty e-mail address, which the drawer replaces by a translated text,
    // so this also proves that the drawer was redrawn.
    EXPECT_EQ(text(window, u"drawerEmail"_s), u"No e-mail set"_s);
    EXPECT_EQ(shell->localeBloc().state(), u"en"_s);
    // The choice has to be in the database too, or the next start would be in German again.
    EXPECT_EQ(test::runTask(shell->store().getSetting(u"locale"_s)), u"en"_s);
}

TEST_F(AppShellTest, WithoutAStoredLanguageTheInterfaceStaysGerman) {
    QMainWindow window;
    auto shell = startShell(window);
    // Without this wait the test could pass just because the store had not been read yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->isLocaleInitialised(); }, 3000));
    EXPECT_EQ(shell->localeBloc().state(), u"de"_s);
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(window.findChild<QLineEdit*>(u"username"_s)->accessibleName(), u"Nutzername/SN"_s);
}

TEST_F(AppShellTest, ChangingTheThemeReturnsToTheFirstPageAndKeepsTheLogin) {
    test::runTask(keychain.write(u"unused"_s, u"x"_s)); // the keychain works
    QMainWindow window;
    auto shell = startShell(window);
    // The stored theme is restored at start; the user's choice comes after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->session().isStartCheckDone(); }, 3000));
    shell->session().authBloc().onTokenLogin(u"dG9rZW4tMQ=="_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(*shell); }, 3000));
    shell->rootPage()->openRoute(u"/settings"_s);
    shell->rootPage()->openRoute(u"/settings/appearance"_s);
    // Covers the root page with a plain widget, so the theme change has to clear the outer
    // navigator as well as the inner one.
    shell->outerNavigator()->push(new QWidget);

    shell->themeBloc().onSetDarkTheme();

    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->rootPage()->innerNavigator()->depth() == 1; }, 3000));
    EXPECT_TRUE(mainShown(*shell));
    EXPECT_EQ(shell->outerNavigator()->depth(), 1);
    // Going back to the first page must not rebuild the session: the token from before is still
    // held.
    EXPECT_EQ(shell->session().authBloc().token(), u"dG9rZW4tMQ=="_s);
    EXPECT_EQ(test::runTask(shell->store().getSetting(u"theme"_s)), u"dark"_s);
}

TEST_F(AppShellTest, WhileFollowingTheDesktopItsTurnToDarkRecoloursWithoutLeavingTheScreen) {
    auto desktopPlugin = std::make_unique<test::FakeSystemColorScheme>(SystemColorScheme::Scheme::Light);
    test::FakeSystemColorScheme* desktop = desktopPlugin.get();
    plugins.add(u"ColorSchemePlugin"_s, std::move(desktopPlugin));
    QMainWindow window;
    auto shell = startShell(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->session().isStartCheckDone(); }, 3000));
    shell->session().authBloc().onTokenLogin(u"dG9rZW4tMQ=="_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainShown(*shell); }, 3000));
    shell->themeBloc().onSetSystemTheme();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->themeBloc().state()->followsSystem; }, 3000));
    ASSERT_TRUE(test::settled(shell->themeBloc()));
    const QColor light = QApplication::palette().color(QPalette::Window);
    shell->rootPage()->openRoute(u"/settings"_s);
    ASSERT_EQ(shell->rootPage()->innerNavigator()->depth(), 2);

    desktop->set(SystemColorScheme::Scheme::Dark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::palette().color(QPalette::Window) != light; }, 3000));
    EXPECT_EQ(shell->themeBloc().state()->id, QuirevoTheme::dark);
    EXPECT_EQ(shell->rootPage()->innerNavigator()->depth(), 2) << "the user stays where they were";
    EXPECT_EQ(test::runTask(shell->store().getSetting(u"theme"_s)), u"system"_s);
}

} // namespace
} // namespace quirevo
