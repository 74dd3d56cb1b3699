#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app_settings.h"
#include "environment_config.h"
#include "generated_plugin_registrant.h"
#include "platform/crash_reporter.h"
#include "platform/file_opener.h"
#include "platform/path_provider.h"
#include "platform/plugin_registry.h"
#include "platform/qr_scanner.h"
#include "platform/share_sheet.h"
#include "platform/system_color_scheme.h"
#include "platform/system_tray.h"
#include "platform/url_opener.h"
#include "platform/window_frame.h"
#include "routes.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

TEST(PluginRegistryTest, DesktopRegistersItsElevenServicesInOrderThenItsOwn) {
    QTemporaryDir dir;
    AppSettings settings;
    settings.dataDir = dir.path();
    QMainWindow window;
    PluginRegistry registry;

    registerGeneratedPlugins(registry, window, settings);

    EXPECT_EQ(registry.names(), (QStringList{u"WindowFramePlugin"_s, u"DropReceiverPlugin"_s, u"FileSelectorPlugin"_s,
                                             u"NotificationsPlugin"_s, u"PackageInfoPlugin"_s, u"PathProviderPlugin"_s,
                                             u"CrashReportPlugin"_s, u"ShareSheetPlugin"_s, u"SqlDatabasePlugin"_s,
                                             u"SystemTrayPlugin"_s, u"UrlOpenerPlugin"_s, u"QrScannerPlugin"_s,
                                             u"FileOpenerPlugin"_s, u"ColorSchemePlugin"_s, u"AutostartPlugin"_s}));
    ASSERT_NE(registry.find<PathProvider>(), nullptr);
    EXPECT_EQ(registry.find<PathProvider>()->applicationSupportDirectory(), dir.path());
    EXPECT_NE(registry.find<WindowFrame>(), nullptr);
    EXPECT_NE(registry.find<CrashReporter>(), nullptr);
    EXPECT_NE(registry.find<SystemTray>(), nullptr);
    EXPECT_NE(registry.find<UrlOpener>(), nullptr);
    EXPECT_NE(registry.find<ShareSheet>(), nullptr);
    EXPECT_NE(registry.find<QrScanner>(), nullptr);
    EXPECT_NE(registry.find<FileOpener>(), nullptr);
    EXPECT_NE(registry.find<SystemColorScheme>(), nullptr);
}

TEST(EnvironmentConfigTest, GivesTheSixBuildSettingsInOrder) {
    QStringList keys;
    // The order comes from toMap itself; a container sorted by key would put backend first and
    // fail.
    for (const auto& [key, value] : EnvironmentConfig::toMap()) {
        keys.append(key);
    }
    EXPECT_EQ(keys,
              (QStringList{u"debug"_s, u"desktop"_s, u"direct_printer"_s, u"terminal"_s, u"kiosk"_s, u"backend"_s}));
    // The value has to be a real bool under this key; a missing key would give an invalid variant
    // and not compare equal.
    EXPECT_EQ(EnvironmentConfig::toVariantMap().value(u"desktop"_s), QVariant(true));
    EXPECT_EQ(EnvironmentConfig::toVariantMap().value(u"backend"_s), QVariant(QString()));
}

TEST(RoutesTest, EveryScreenHasItsRouteAndNothingElseIsOpened) {
    QStringList names;
    for (const Route& route : routeTable()) {
        names.append(route.name);
        // Only checks that a builder is set. It is not called, so no screen is constructed here.
        EXPECT_TRUE(route.build) << route.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{u"/"_s, u"/settings"_s, u"/settings/user"_s, u"/settings/advanced"_s,
                                  u"/settings/printing"_s, u"/settings/diagnostics"_s, u"/settings/appearance"_s,
                                  u"/settings/security"_s, u"/settings/language"_s, u"/register"_s,
                                  u"/credit/transactions"_s, u"/credit"_s}));
    // An unknown name gives a null pointer, not a fallback screen.
    EXPECT_EQ(findRoute(u"/nowhere"_s), nullptr);
    // The match must be on the whole name: "/credit/transactions" stands earlier in the table and
    // also begins with "/credit".
    EXPECT_EQ(findRoute(u"/credit"_s)->screen, u"CreditPage"_s);
}

} // namespace
} // namespace quirevo
