#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace quirevo {

// Hands `target` to the desktop's program for it. On Linux that is xdg-open (or `helper`), run
// without a shell; it tells whether a program took the target only when it ends, so `failed`
// may run long after this returns. Elsewhere the system answers at once. Returns false when the
// handing over failed already.
bool launchWithSystem(const QUrl& target, std::function<void()> failed, const QString& helper = QString());

// Starts `program` with `arguments`, without a shell, and tells `failed` when it could not start
// or ended with an error.
void launchWatched(const QString& program, const QStringList& arguments, std::function<void()> failed);

} // namespace quirevo
