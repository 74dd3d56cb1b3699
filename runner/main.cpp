#include "main.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbel Quirevo"));
    QApplication::setApplicationVersion(QStringLiteral(QUIREVO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    QMainWindow window;
    quirevo::startApp(window);
    return QApplication::exec();
}
