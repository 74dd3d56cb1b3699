#include "generated_plugin_registrant.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcessEnvironment>

#include "app_settings.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/camera_qr_scanner_loader.h"
#include "platform/desktop/dbus_notifier.h"
#include "platform/desktop/desktop_file_opener.h"
#include "platform/desktop/desktop_share_sheet.h"
#include "platform/desktop/desktop_url_opener.h"
#include "platform/desktop/dialog_file_selector.h"
#include "platform/desktop/local_crash_reporter.h"
#include "platform/desktop/main_window_frame.h"
#include "platform/desktop/portal_color_scheme.h"
#include "platform/desktop/qt_system_tray.h"
#include "platform/desktop/window_drop_receiver.h"
#include "platform/desktop_path_provider.h"
#include "platform/package_info.h"
#include "platform/plugin_registry.h"
#include "platform/sql_database_access.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void registerGeneratedPlugins(PluginRegistry& registry, QMainWindow& window, const AppSettings& settings) {
    auto paths = std::make_unique<DesktopPathProvider>(settings.dataDir);
    const QString reports = QDir(paths->applicationSupportDirectory()).filePath(u"crash-reports"_s);

    registry.add(u"WindowFramePlugin"_s, std::make_unique<MainWindowFrame>(window));
    registry.add(u"DropReceiverPlugin"_s, std::make_unique<WindowDropReceiver>(window));
    registry.add(u"FileSelectorPlugin"_s, std::make_unique<DialogFileSelector>(window));
    registry.add(u"NotificationsPlugin"_s,
                 std::make_unique<DbusNotifier>(u"Orbel Quirevo"_s, u"de.dadevavarad.OrbelQuirevo"_s));
    registry.add(u"PackageInfoPlugin"_s, std::make_unique<PackageInfo>(u"Orbel Quirevo"_s, u"quirevo_rx"_s,
                                                                       QCoreApplication::applicationVersion(), u"1"_s));
    registry.add(u"PathProviderPlugin"_s, std::move(paths));
    registry.add(u"CrashReportPlugin"_s,
                 std::make_unique<LocalCrashReporter>(LocalCrashReporter::Options{reports, settings.caFile}));
    registry.add(u"ShareSheetPlugin"_s, std::make_unique<DesktopShareSheet>(window));
    registry.add(u"SqlDatabasePlugin"_s, std::make_unique<SqlDatabaseAccess>());
    registry.add(u"SystemTrayPlugin"_s, std::make_unique<QtSystemTray>());
    registry.add(u"UrlOpenerPlugin"_s, std::make_unique<DesktopUrlOpener>());
    // Services the app library needs beyond the eleven above: the printer's QR code and opening saved files.
    registry.add(u"QrScannerPlugin"_s, std::make_unique<CameraQrScannerLoader>(window));
    registry.add(u"FileOpenerPlugin"_s, std::make_unique<DesktopFileOpener>());
    // The desktop's light or dark preference, for the theme that follows it.
    registry.add(u"ColorSchemePlugin"_s, std::make_unique<PortalColorScheme>());
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's autostart folder, for "Beim Anmelden starten".
    registry.add(u"AutostartPlugin"_s, std::make_unique<AutostartEntry>(
                                           AutostartEntry::defaultFolder(QProcessEnvironment::systemEnvironment())));
#endif
}

} // namespace quirevo
