#include "main_window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <utility>

#include "window_fit.h"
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
    m_wantedMinimum = size;
    fitToScreen();
}

void MainWindowFrame::setSize(QSize size) {
    m_wantedSize = size;
    fitToScreen();
}

void MainWindowFrame::fitToScreen() {
    if (!m_window) {
        return;
    }
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // Once shown, the window manager's frame is known; before, a usual one is assumed.
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QMargins frame = m_window->isVisible() ? drawn : kAssumedWindowFrame;
    const QSize size = m_wantedSize.isValid() ? m_wantedSize : m_window->size();
    const WindowFit fit = fitWindow(m_wantedMinimum.expandedTo(QSize(0, 0)), size,
                                    screen ? screen->availableGeometry().size() : QSize(), frame);
    m_window->setMinimumSize(fit.minimum);
    if (m_wantedSize.isValid()) {
        m_window->resize(fit.size);
    }
    m_maximiseOnShow = fit.maximised;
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
        Qt::WindowStates state = m_window->windowState() & ~Qt::WindowMinimized;
        // Only the first time: a window the user has made smaller later stays so.
        if (std::exchange(m_maximiseOnShow, false)) {
            state |= Qt::WindowMaximized;
        }
        m_window->setWindowState(state);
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
    const QString waylandToken = tokens.waylandToken();
    if (platform.startsWith(u"wayland"_s) && !waylandToken.isEmpty()) {
        // Qt's Wayland plug-in activates the window with the token it finds here, and removes it.
        qputenv("XDG_ACTIVATION_TOKEN", waylandToken.toUtf8());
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
