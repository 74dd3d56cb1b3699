#include "main_window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "x11_startup.h"

namespace quirevo {

using namespace Qt::StringLiterals;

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
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = m_window->frameGeometry();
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

void MainWindowFrame::showFor(const ActivationTokens& tokens) {
    if (!m_window) {
        return;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(u"wayland"_s) && !tokens.xdgActivationToken.isEmpty()) {
        // Qt's Wayland plug-in activates the window with the token it finds here, and removes it.
        qputenv("XDG_ACTIVATION_TOKEN", tokens.xdgActivationToken.toUtf8());
        show();
        // Left where the compositor cannot activate windows: no program started later may inherit it.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        return;
    }
    show();
    if (platform == u"xcb"_s) {
        activateForX11Startup(*m_window, tokens.desktopStartupId);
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
