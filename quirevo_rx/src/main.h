#pragma once

#include <memory>

class QMainWindow;

namespace quirevo {

class PluginRegistry;
class Quirevo;
struct AppSettings;

// What keeps the app alive while the runner's event loop runs.
class RunningApp {
public:
    virtual ~RunningApp() = default;
    virtual Quirevo& shell() = 0;
};

// Starts the app inside the runner's window: crash reporting first, then the app shell, then the
// window frame is sized, titled and shown. The runner then runs the event loop.
std::unique_ptr<RunningApp> startApp(QMainWindow& window, const AppSettings& settings, PluginRegistry& plugins);

} // namespace quirevo
