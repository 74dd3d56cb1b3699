/*
 * Passes window requests on to one widget that it does not own. The widget is held through a
 * guarded pointer, so each method checks it first and does nothing once the widget is destroyed.
 */
#include "main_window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quirevo {

MainWindowFrame::MainWindowFrame(QWidget& window)
    : m_window(&window) {}

void MainWindowFrame::setTitle(const QString& title) {
    if (m_window) {
        m_window->setWindowTitle(title);
    }
}

void MainWindowFrame::setMinimumSize(QSize size) {
    if (m_window) {
        m_window->setMinimumSize(size);
    }
}

void MainWindowFrame::setSize(QSize size) {
    if (m_window) {
        m_window->resize(size);
    }
}

void MainWindowFrame::center() {
    if (!m_window) {
        return;
    }
    // The primary screen stands in when the widget reports none; with neither, the window stays
    // where it is.
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = m_window->frameGeometry();
        // frameGeometry() includes the title bar and borders, and move() places that outer frame:
        // an 800x600 frame on a free area of 1920x1040 at 0,0 goes to 560,220.
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
}

void MainWindowFrame::show() {
    if (m_window) {
        // Also what a later start asks for: a minimised window comes back.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

void MainWindowFrame::hide() {
    if (m_window) {
        m_window->hide();
    }
}

void MainWindowFrame::close() {
    if (m_window) {
        m_window->close();
    }
}

} // namespace quirevo
