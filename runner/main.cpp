#include "main.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QMainWindow>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app_settings.h"
#include "generated_plugin_registrant.h"
#include "orbel_theme/orbel_fonts.h"
#include "platform/desktop/single_instance.h"
#include "platform/drop_receiver.h"
#include "platform/plugin_registry.h"
#include "platform/window_frame.h"
#include "widgets/accessible_menus.h"

namespace {

// Qt would read "--platform NAME" as its own window-system plug-in; ours names the target platform.
// Qt's own "-platform NAME" stays for Qt.
std::vector<char*> withoutPlatformOption(int argc, char** argv) {
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--platform") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--platform=", 11) == 0) {
            continue;
        }
        kept.push_back(argv[i]);
    }
    kept.push_back(nullptr);
    return kept;
}

// Becomes the one running instance, or hands this start's files to it; an exit code when this
// start ends here. Without a way to tell the instances apart, `instance` is reset and the start goes on.
std::optional<int> claimInstance(const quirevo::AppSettings& settings,
                                 std::unique_ptr<quirevo::SingleInstance>& instance) {
    instance = std::make_unique<quirevo::SingleInstance>(quirevo::SingleInstance::defaultFolder(),
                                                         quirevo::SingleInstance::keyOf(settings.dataDir));
    // The tokens that would have brought this start's window forward serve the running one. A hidden
    // start without files (at the desktop login) has nothing for it and leaves its window where it is.
    const bool quiet = settings.hidden && settings.files.isEmpty();
    switch (quiet ? instance->claimUnlessRunning()
                  : instance->claim(settings.files, quirevo::ActivationTokens::fromEnvironment(
                                                        QProcessEnvironment::systemEnvironment()))) {
    case quirevo::SingleInstance::Role::First:
        return std::nullopt;
    case quirevo::SingleInstance::Role::Running:
        return 0;
    case quirevo::SingleInstance::Role::HandedOver:
        return 0;
    case quirevo::SingleInstance::Role::Unconfirmed:
        std::fprintf(stderr, "quirevo_rx: %s\n", qPrintable(instance->errorText()));
        return 0;
    case quirevo::SingleInstance::Role::Unanswered:
        std::fprintf(stderr, "quirevo_rx: %s\n", qPrintable(instance->errorText()));
        return 1;
    case quirevo::SingleInstance::Role::Alone:
        std::fprintf(stderr, "quirevo_rx: %s; a second start opens a second window\n",
                     qPrintable(instance->errorText()));
        instance.reset();
        return std::nullopt;
    }
    return std::nullopt;
}

// The sizes of favicon.ico, made by make_window_icons.sh: Qt decodes the window icon before the
// window appears, and decoding the 512 px original cost as much as building the login screen.
QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        // Named as PNG: a reader left to guess the format loads every image plug-in to ask it.
        QImageReader reader(QStringLiteral(":/images/window_icon_%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// Files of the command line and of later starts go where a drop on the window goes.
void routeFiles(quirevo::PluginRegistry& plugins, QMainWindow& window, const QStringList& files,
                quirevo::SingleInstance* instance) {
    auto* drops = plugins.find<quirevo::DropReceiver>();
    if (drops) {
        drops->open(files);
    }
    if (instance && instance->listen()) {
        auto* frame = plugins.find<quirevo::WindowFrame>();
        QObject::connect(instance, &quirevo::SingleInstance::filesReceived, &window,
                         [frame, drops](const QStringList& received, const quirevo::ActivationTokens& tokens) {
                             if (frame) {
                                 frame->showFor(tokens);
                             }
                             if (drops) {
                                 drops->open(received);
                             }
                         });
    } else if (instance) {
        std::fprintf(stderr, "quirevo_rx: later starts open a second window: %s\n", qPrintable(instance->errorText()));
    }
}

} // namespace

int main(int argc, char** argv) {
    quirevo::SettingsOrExit parsed;
    std::unique_ptr<quirevo::SingleInstance> instance;
    {
        // Our options are read before any window system is touched, so --help works without a
        // display, and a program already running takes a later start's files without a second window.
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quirevo_rx"));
        parsed = quirevo::parseAppSettings(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
        if (!parsed.settings) {
            std::fputs(qPrintable(parsed.message + u'\n'), parsed.exitCode == 0 ? stdout : stderr);
            return parsed.exitCode;
        }
        if (const std::optional<int> exitCode = claimInstance(*parsed.settings, instance)) {
            return *exitCode;
        }
    }

    // The font configuration is read while the application and the window system start.
    quirevo::prepareOrbelFonts();

    // Before the application: its accessible object is made once, when first asked for.
    quirevo::installAccessibleMenus();
    std::vector<char*> qtArguments = withoutPlatformOption(argc, argv);
    int qtArgc = static_cast<int>(qtArguments.size()) - 1;
    QApplication app(qtArgc, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("Orbel Quirevo"));
    QApplication::setApplicationVersion(QStringLiteral(QUIREVO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    // The desktop entry, icons and AppStream data share this id (packaging/).
    QGuiApplication::setDesktopFileName(QStringLiteral("de.dadevavarad.OrbelQuirevo"));
    QApplication::setWindowIcon(windowIcon());

    QMainWindow window;
    quirevo::PluginRegistry plugins;
    quirevo::registerGeneratedPlugins(plugins, window, *parsed.settings);
    std::unique_ptr<quirevo::RunningApp> running;
    try {
        running = quirevo::startApp(window, *parsed.settings, plugins);
    } catch (const std::exception& error) {
        // A setting the program cannot work with (an unusable CA file, no data folder): say so.
        std::fprintf(stderr, "quirevo_rx: cannot start: %s\n", error.what());
        return 1;
    }
    routeFiles(plugins, window, parsed.settings->files, instance.get());
    return QApplication::exec();
}
