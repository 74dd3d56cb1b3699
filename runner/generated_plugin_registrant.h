#pragma once

class QMainWindow;

namespace quirevo {

class PluginRegistry;
struct AppSettings;

// Registers the platform services of this desktop, in the order the app library expects them.
void registerGeneratedPlugins(PluginRegistry& registry, QMainWindow& window, const AppSettings& settings);

} // namespace quirevo
