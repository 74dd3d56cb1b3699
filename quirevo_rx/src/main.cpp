#include "main.h"

#include <QAction>
#include <QMainWindow>

#include "app_settings.h"
#include "common/clock.h"
#include "common/error_reporting.h"
#include "environment_config.h"
#include "platform/crash_reporter.h"
#include "platform/desktop/termination_signal.h"
#include "platform/package_info.h"
#include "platform/path_provider.h"
#include "platform/qt_keychain.h"
#include "platform/window_frame.h"
#include "quirevo.h"
#include "quit_guard.h"
#include "shared_documents.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

class App final : public RunningApp {
public:
    App(QMainWindow& window, const AppSettings& settings, PluginRegistry& plugins)
        : m_shell(window, settings, plugins, m_keychain, Clock::system()) {}

    // The function installed by startApp() holds a plain pointer to the plugin. This body runs
    // before the members are destroyed, so the reporter is already unset while the shell goes
    // down.
    ~App() override { setErrorReporter(nullptr); }

    Quirevo& shell() override { return m_shell; }

private:
    // Must stay declared before m_shell, which is constructed with it: members are built in this
    // order and destroyed in reverse.
    QtKeychain m_keychain;
    Quirevo m_shell;
};

} // namespace

std::unique_ptr<RunningApp> startApp(QMainWindow& window, const AppSettings& settings, PluginRegistry& plugins) {
    if (settings.logLevel != LogLevel::Off) {
        logging::configure(settings.logLevel, std::make_shared<StderrLogSink>());
    }

    // What an earlier run that did not end properly left for other programs goes now.
    if (const auto* paths = plugins.find<PathProvider>()) {
        removeEndedRunsSharedDocuments(paths->temporaryDirectory());
    }

    CrashReporter* reporter = plugins.find<CrashReporter>();
    if (reporter) {
        const auto* package = plugins.find<PackageInfo>();
        reporter->start(settings.crashReportEndpoint, package ? package->appName + u'@' + package->version : QString());
        setErrorReporter([reporter](const QString& source, const QString& error, const QString& trace) {
            reporter->reportError(source, error, trace);
        });
    }
    auto app = std::make_unique<App>(window, settings, plugins);
    if (reporter) {
        reporter->setContext(u"environment_config"_s, EnvironmentConfig::toVariantMap());
    }

    // The desktop's usual quit shortcut; closing the window ends the program.
    auto* quit = new QAction(&window);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);
    window.addAction(quit);
    auto* guard = new QuitGuard(window, app->shell().session(), Clock::system());
    // The system's request to end goes the window's way, so that what is on its way still arrives.
    QObject::connect(new TerminationSignal(guard), &TerminationSignal::received, guard, &QuitGuard::endProgram);

    if (WindowFrame* frame = plugins.find<WindowFrame>()) {
        frame->setMinimumSize({900, 700});
        frame->setSize({900, 700});
        frame->center();
        frame->setTitle(u"Orbel Quirevo"_s);
        // A hidden start waits in the tray, as after its "Hide".
        if (!settings.hidden) {
            frame->show();
        }
    }
    return app;
}

} // namespace quirevo
