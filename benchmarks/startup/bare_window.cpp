// The peer of the start-up benchmark: the least a Qt Widgets program does to put a window on
// screen, so that our start-up is measured against the toolkit's own cost on the same machine.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.resize(900, 700);
    window.show();
    return QApplication::exec();
}
