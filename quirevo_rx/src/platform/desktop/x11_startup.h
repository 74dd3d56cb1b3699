#pragma once

#include <QString>

class QWidget;

namespace quirevo {

// Brings a shown top-level window forward for a launch with the X11 start-up id `startupId`:
// asks the window manager to activate it with the launch's time, which lets it past focus-stealing
// prevention, and ends the launch's feedback (the busy cursor or the task bar's entry). Does
// nothing when the program does not run on X11.
void activateForX11Startup(QWidget& window, const QString& startupId);

// The start-up notification message that ends the launch `startupId`.
QByteArray x11StartupRemoveMessage(const QString& startupId);

} // namespace quirevo
