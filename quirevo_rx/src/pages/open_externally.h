#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace quirevo {

struct AppScope;
class Clock;

// Opens `url` in the browser. When no program could open it, the window of `place` says so and
// offers to copy the address.
void openUrlExternally(QWidget* place, const AppScope& app, const QUrl& url);

// Opens the file at `path` with its program; when none could, says so and offers to copy the path.
void openFileExternally(QWidget* place, const AppScope& app, const QString& path);

// Say in the window of `place`, if it is still there, that no program could open the file at
// `path` or the address `url`, and offer to copy it.
void sayFileNotOpened(QWidget* place, Clock& clock, const QString& path);
void sayAddressNotOpened(QWidget* place, Clock& clock, const QUrl& url);

} // namespace quirevo
