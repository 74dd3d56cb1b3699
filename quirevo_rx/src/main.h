#pragma once

class QMainWindow;

namespace quirevo {

// Starts the app inside the runner's window; the runner then runs the event loop.
void startApp(QMainWindow& window);

} // namespace quirevo
