// Starting at the desktop login: the autostart entry, its switch on the "Drucken" screen, its
// default once the printer is installed, and the start without the window that the entry makes.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "case_name.h"
#include "drain_events.h"
#include "eventually.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "fake_keychain.h"
#include "fake_path_provider.h"
#include "intake/spool_watcher.h"
#include "pages/settings/printing_settings_page.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/main_window_frame.h"
#include "platform/notifier.h"
#include "quirevo.h"
#include "routing_backend.h"
#include "run_task.h"
#include "session.h"
#include "session_screen_fixture.h"
#include "snack_bar_log.h"
#include "start_at_login.h"
#include "test_app_scope.h"
#include "upload/upload_bloc.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr const char* kToken = "dG9rZW4tMQ==";

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- The entry ----

struct FolderCase {
    const char* name;
    QString configHome; // XDG_CONFIG_HOME; empty: unset
    QString expected;
};

class AutostartFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(AutostartFolder, FollowsXdgConfigHome) {
    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, u"/home/anna"_s);
    if (!GetParam().configHome.isEmpty()) {
        environment.insert(u"XDG_CONFIG_HOME"_s, GetParam().configHome);
    }
    EXPECT_EQ(AutostartEntry::defaultFolder(environment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutostartFolder,
                         testing::Values(FolderCase{"Set", u"/srv/anna/config"_s, u"/srv/anna/config/autostart"_s},
                                         FolderCase{"Unset", QString(), u"/home/anna/.config/autostart"_s},
                                         // The base directory standard says to ignore a relative path.
                                         FolderCase{"Relative", u"config"_s, u"/home/anna/.config/autostart"_s}),
                         test::CaseName());

TEST(AutostartEntryTest, IsWrittenWholeIntoAMissingFolderAndRemoved) {
    QTemporaryDir config;
    AutostartEntry entry(config.filePath(u"autostart"_s));
    EXPECT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.enable());

    EXPECT_EQ(entry.path(), config.filePath(u"autostart/de.dadevavarad.OrbelQuirevo.desktop"_s));
    const QByteArray written = readAll(entry.path());
    EXPECT_EQ(written, AutostartEntry::contents());
    EXPECT_TRUE(written.contains("\nExec=quirevo_rx --hidden\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\nTryExec=quirevo_rx\n")) << "skipped once the program is gone";
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(QDir(config.filePath(u"autostart"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"de.dadevavarad.OrbelQuirevo.desktop"_s})
        << "nothing of the writing is left beside it";

    ASSERT_TRUE(writeFile(entry.path(), "[Desktop Entry]\nExec=an-old-one\n"));
    ASSERT_TRUE(entry.enable());
    EXPECT_EQ(readAll(entry.path()), AutostartEntry::contents()) << "an older entry is replaced";

    EXPECT_TRUE(entry.disable());
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_TRUE(entry.disable()) << "nothing to remove is no failure";
}

TEST(AutostartEntryTest, AFolderThatCannotBeMadeLeavesItOff) {
    QTemporaryDir config;
    ASSERT_TRUE(writeFile(config.filePath(u"autostart"_s), "a file where the folder belongs"));
    AutostartEntry entry(config.filePath(u"autostart"_s));
    EXPECT_FALSE(entry.enable());
    EXPECT_FALSE(entry.isEnabled());
}

TEST(AutostartEntryTest, PassesTheDesktopsValidator) {
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    }
    QTemporaryDir config;
    AutostartEntry entry(config.path());
    ASSERT_TRUE(entry.enable());
    QProcess check;
    check.start(validator, {entry.path()});
    ASSERT_TRUE(check.waitForFinished());
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}

struct SwitchedCase {
    const char* name;
    QByteArray contents;
    bool enabled;
};

class AutostartSwitchedByTheDesktop : public testing::TestWithParam<SwitchedCase> {};

TEST_P(AutostartSwitchedByTheDesktop, CountsAsOff) {
    QTemporaryDir config;
    AutostartEntry entry(config.path());
    ASSERT_TRUE(writeFile(entry.path(), GetParam().contents));
    EXPECT_EQ(entry.isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartSwitchedByTheDesktop,
    testing::Values(SwitchedCase{"Hidden", "[Desktop Entry]\nExec=quirevo_rx --hidden\nHidden=true\n", false},
                    SwitchedCase{"OffInGnome",
                                 "[Desktop Entry]\nExec=quirevo_rx --hidden\nX-GNOME-Autostart-enabled = false\n",
                                 false},
                    SwitchedCase{"HiddenFalse", "[Desktop Entry]\nExec=quirevo_rx --hidden\nHidden=false\n", true},
                    SwitchedCase{"HiddenInAnotherGroup",
                                 "[Desktop Entry]\nExec=quirevo_rx\n[Desktop Action x]\nHidden=true\n", true}),
    test::CaseName());

// ---- The default ----

struct DefaultCase {
    const char* name;
    bool spoolFolder;              // the printer's installation made it
    std::optional<QString> stored; // chosen before
    bool entryBefore;              // the entry was there
    bool entryAfter;
    std::optional<QString> storedAfter;
};

class StartAtLoginDefault : public testing::TestWithParam<DefaultCase> {};

TEST_P(StartAtLoginDefault, IsOnOnceThePrinterIsInstalledUntilSomeoneChooses) {
    const DefaultCase& c = GetParam();
    QTemporaryDir config;
    QTemporaryDir spool;
    AutostartEntry entry(config.filePath(u"autostart"_s));
    test::FakeDBStore store;
    if (c.stored) {
        test::runTask(store.insertSetting(QString::fromLatin1(start_at_login::kSettingKey), *c.stored));
    }
    if (c.entryBefore) {
        ASSERT_TRUE(entry.enable());
    }
    const QString folder = c.spoolFolder ? spool.path() : spool.filePath(u"not-installed"_s);

    test::runTask(start_at_login::applyDefault(store, entry, folder));

    EXPECT_EQ(QFile::exists(entry.path()), c.entryAfter);
    EXPECT_EQ(test::runTask(store.getSetting(QString::fromLatin1(start_at_login::kSettingKey))), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartAtLoginDefault,
                         testing::Values(DefaultCase{"PrinterInstalled", true, std::nullopt, false, true, u"true"_s},
                                         DefaultCase{"NoPrinter", false, std::nullopt, false, false, std::nullopt},
                                         DefaultCase{"SwitchedOffBefore", true, u"false"_s, false, false, u"false"_s},
                                         // Removed in the desktop's own start-up settings: it stays removed.
                                         DefaultCase{"RemovedByTheDesktop", true, u"true"_s, false, false, u"true"_s},
                                         DefaultCase{"OnAlready", true, u"true"_s, true, true, u"true"_s}),
                         test::CaseName());

TEST(StartAtLoginDefaultTest, NoSpoolFolderConfiguredWritesNothing) {
    QTemporaryDir config;
    AutostartEntry entry(config.path());
    test::FakeDBStore store;
    test::runTask(start_at_login::applyDefault(store, entry, QString()));
    EXPECT_FALSE(QFile::exists(entry.path()));
}

// ---- The switch on the "Drucken" screen ----

class StartAtLoginSwitch : public test::SessionScreenTest {
protected:
    StartAtLoginSwitch() {
        auto plugin = std::make_unique<AutostartEntry>(config.filePath(u"autostart"_s));
        entry = plugin.get();
        plugins.add(u"AutostartPlugin"_s, std::move(plugin));
    }
    PrintingSettingsPage* open() {
        startSession(TargetPlatform::Linux, false);
        return push(new PrintingSettingsPage(scope));
    }
    std::optional<QString> stored() {
        return test::runTask(store.getSetting(QString::fromLatin1(start_at_login::kSettingKey)));
    }

    QTemporaryDir config;
    AutostartEntry* entry = nullptr;
};

TEST_F(StartAtLoginSwitch, ShowsTheEntryAndWritesOrRemovesIt) {
    ASSERT_TRUE(entry->enable());
    PrintingSettingsPage* page = open();
    QCheckBox* box = page->startAtLoginSwitch();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(visible(u"startAtLoginRow"_s));

    box->click();
    ASSERT_TRUE(test::becomes([&] { return stored(); }, std::optional(u"false"_s)));
    EXPECT_FALSE(QFile::exists(entry->path()));
    EXPECT_FALSE(box->isChecked());

    // The row's title switches it too.
    QTest::mouseClick(find(u"startAtLoginRow"_s), Qt::LeftButton);
    ASSERT_TRUE(test::becomes([&] { return stored(); }, std::optional(u"true"_s)));
    EXPECT_EQ(readAll(entry->path()), AutostartEntry::contents());
    EXPECT_TRUE(box->isChecked());
}

TEST_F(StartAtLoginSwitch, IsOffWhenTheDesktopSwitchedTheEntryOff) {
    ASSERT_TRUE(QDir().mkpath(config.filePath(u"autostart"_s)));
    ASSERT_TRUE(writeFile(entry->path(), "[Desktop Entry]\nExec=quirevo_rx --hidden\nHidden=true\n"));
    EXPECT_FALSE(open()->startAtLoginSwitch()->isChecked());
}

TEST_F(StartAtLoginSwitch, AnEntryThatCannotBeWrittenLeavesTheSwitchOffAndSaysSo) {
    ASSERT_TRUE(writeFile(config.filePath(u"autostart"_s), "a file where the folder belongs"));
    test::SnackBarLog messages(window);
    PrintingSettingsPage* page = open();
    page->startAtLoginSwitch()->click();
    ASSERT_TRUE(test::eventually([&] { return !messages.entries().isEmpty(); }));
    EXPECT_EQ(messages.texts(), QStringList{u"Die Einstellung konnte nicht gespeichert werden."_s});
    EXPECT_FALSE(page->startAtLoginSwitch()->isChecked());
    EXPECT_EQ(stored(), std::nullopt) << "nobody chose, as far as the next start can tell";
}

TEST(StartAtLoginSwitchAbsent, WithoutAnAutostartFolderTheScreenHasNoSwitch) {
    test::TestAppScope app;
    PrintingSettingsPage page(app.scope);
    EXPECT_EQ(page.startAtLoginSwitch(), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>(u"startAtLoginRow"_s), nullptr);
}

// ---- The start without the window ----

class RecordingNotifier final : public Notifier {
public:
    void notify(const QString& title, const QString& body) override { notifyWithAction(title, body, {}); }
    void notifyWithAction(const QString& title, const QString& body, std::function<void()> activated) override {
        shown.append(title + u": "_s + body);
        actions.push_back(std::move(activated));
    }
    QStringList shown;
    std::vector<std::function<void()>> actions;
};

// The whole shell on a real database file, as the autostart entry starts it: with --hidden, a spool
// folder and a service that turns the one upload into a job.
class HiddenStartTest : public testing::Test {
protected:
    HiddenStartTest() {
        auto paths = std::make_unique<test::FakePathProvider>();
        plugins.add(u"PathProviderPlugin"_s, std::move(paths));
        plugins.add(u"WindowFramePlugin"_s, std::make_unique<MainWindowFrame>(window));
        auto fake = std::make_unique<RecordingNotifier>();
        notifier = fake.get();
        plugins.add(u"NotificationsPlugin"_s, std::move(fake));
        settings.spoolDir = spool.path();

        service.on(u"GET"_s, u"/user"_s, 200, R"({"name":"demo","email":"","id":1,"credit":1250})");
        service.on(u"POST"_s, u"/jobs/queue"_s, [this](const ApiRequest&) {
            ++uploads;
            return ApiResponse(202, "\"uid-1\"");
        });
        // The service works on the upload for one look at its queue, then lists the job.
        service.on(u"GET"_s, u"/jobs/queue"_s, [this](const ApiRequest&) {
            if (uploads > 0 && queueLooks++ == 0) {
                return ApiResponse(200, R"([{"filename":"Bericht","uid":"uid-1"}])");
            }
            return ApiResponse(200, "[]");
        });
        service.on(u"GET"_s, u"/jobs"_s, [this](const ApiRequest&) {
            const bool made = uploads > 0 && queueLooks > 0;
            return ApiResponse(200, made ? R"([{"id":7,"timestamp":1700000000,"info":{"filename":"Bericht",)"
                                           R"("pagecount":2,"colored":0},"options":{"copies":1}}])"
                                         : "[]");
        });
    }
    ~HiddenStartTest() override {
        if (shell) {
            test::settled(shell->session().units().upload);
        }
        shell.reset();
    }

    void rememberLogin() {
        QMainWindow earlier;
        Quirevo first(earlier, settings, plugins, keychain, clock, &service);
        test::runTask(first.store().openDb());
        test::runTask(first.store().insertToken(QString::fromLatin1(kToken)));
    }
    void startHidden() {
        settings.hidden = true;
        shell = std::make_unique<Quirevo>(window, settings, plugins, keychain, clock, &service);
        ASSERT_TRUE(test::eventually([&] { return shell->session().isStartCheckDone(); }));
    }
    void spoolPdf() {
        ASSERT_TRUE(writeFile(spool.filePath(u"job-1.pdf.options"_s), R"({"filename":"Bericht","copies":1})"));
        ASSERT_TRUE(writeFile(spool.filePath(u"job-1.pdf"_s), "%PDF-1.4 gedruckt"));
    }
    // Lets the poll, the settle time and the watcher's pauses pass; notes any window that opened.
    bool eventually(const std::function<bool()>& condition) {
        return test::eventually([&] {
            clock.advance(1s);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible()) {
                    opened.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName());
                }
            }
            return condition();
        });
    }

    QTemporaryDir spool;
    test::RoutingBackend service;
    test::FakeClock clock;
    test::FakeKeychain keychain;
    PluginRegistry plugins;
    AppSettings settings;
    RecordingNotifier* notifier = nullptr;
    int uploads = 0;
    int queueLooks = 0;
    QStringList opened;
    QMainWindow window;
    std::unique_ptr<Quirevo> shell;
};

TEST_F(HiddenStartTest, WithARememberedLoginAPrintedDocumentBecomesAJobWithoutAWindow) {
    rememberLogin();
    startHidden();
    ASSERT_TRUE(eventually([&] { return shell->session().authBloc().state()->isAuthorized; }));
    ASSERT_TRUE(eventually([&] { return service.count(u"GET /jobs"_s) > 0; })) << "the job list is served";
    test::drainEvents();

    spoolPdf();
    ASSERT_TRUE(eventually([&] { return notifier->shown.size() >= 2; })) << notifier->shown.join(u" | ").toStdString();
    EXPECT_EQ(notifier->shown[0], u"Neuer Druckjob: \"Bericht\" wird hochgeladen"_s);
    EXPECT_TRUE(notifier->shown[1].startsWith(u"Neuer Druckjob: Bericht: 2 Seiten, "_s))
        << notifier->shown[1].toStdString();
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(eventually([&] { return !QFile::exists(spool.filePath(u"job-1.pdf"_s)); }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(opened, QStringList()) << "no window opened";
}

TEST_F(HiddenStartTest, WithoutARememberedLoginANoticeSaysDocumentsWaitAndItsClickShowsTheWindow) {
    spoolPdf();
    startHidden();
    ASSERT_TRUE(eventually([&] { return !notifier->shown.isEmpty(); }));
    EXPECT_EQ(notifier->shown, QStringList{u"Nicht eingeloggt: Gedruckte Dokumente warten, bis du dich einloggst."_s});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(opened, QStringList());
    EXPECT_TRUE(QFile::exists(spool.filePath(u"job-1.pdf"_s))) << "the document waits for the login";
    EXPECT_EQ(uploads, 0);

    notifier->actions[0]();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(test::eventually([&] {
        auto* field = window.findChild<QWidget*>(u"username"_s);
        return field && field->isVisible();
    })) << "the login screen shows";
    EXPECT_EQ(notifier->shown.size(), 1) << "told once";
}

TEST_F(HiddenStartTest, ARememberedLoginTheServiceRefusesIsToldAsWaiting) {
    rememberLogin();
    service.on(u"GET"_s, u"/user"_s, 401, "{}");
    startHidden();
    ASSERT_TRUE(eventually([&] { return !notifier->shown.isEmpty(); }));
    EXPECT_EQ(notifier->shown, QStringList{u"Nicht eingeloggt: Gedruckte Dokumente warten, bis du dich einloggst."_s});
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HiddenStartTest, AWindowShownMeanwhileTellsNothing) {
    window.show(); // the login screen speaks for itself
    startHidden();
    test::drainEvents();
    EXPECT_TRUE(notifier->shown.isEmpty());
}

} // namespace
} // namespace quirevo
