#pragma once

class QMainWindow;

namespace quirevo {

struct AppSettings;

// Starts the app inside the runner's window; the runner then runs the event loop.
void startApp(QMainWindow& window, const AppSettings& settings);

} // namespace quirevo
