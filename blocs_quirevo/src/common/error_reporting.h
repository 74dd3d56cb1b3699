#pragma once

#include <QString>
#include <functional>

namespace quirevo {

// Errors that nothing in the program handles (a unit's failed event, a slot that threw) go to one
// process-wide reporter; the app installs the crash-report service here at start.
using ErrorReporter = std::function<void(const QString& source, const QString& error, const QString& stackTrace)>;

void setErrorReporter(ErrorReporter reporter);
void reportUncaughtError(const QString& source, const QString& error, const QString& stackTrace);

} // namespace quirevo
