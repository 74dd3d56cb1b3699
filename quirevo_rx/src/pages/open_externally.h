#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace quirevo {

struct AppScope;

// Opens `url` in the browser. When no program could open it, the window of `place` says so and
// offers to copy the address.
void openUrlExternally(QWidget* place, const AppScope& app, const QUrl& url);

// Opens the file at `path` with its program; when none could, says so and offers to copy the path.
void openFileExternally(QWidget* place, const AppScope& app, const QString& path);

} // namespace quirevo
