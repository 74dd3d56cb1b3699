#include "main.h"

#include "app_settings.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace quirevo {

using namespace Qt::StringLiterals;

void startApp(QMainWindow& window, const AppSettings& settings) {
    if (settings.logLevel != LogLevel::Off) {
        logging::configure(settings.logLevel, std::make_shared<StderrLogSink>());
    }
    window.setWindowTitle(u"Orbel Quirevo"_s);
    window.setMinimumSize(900, 700);
    window.resize(900, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
}

} // namespace quirevo
