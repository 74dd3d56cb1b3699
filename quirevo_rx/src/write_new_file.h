#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace quirevo {

// Who may read a new file: whom the user's umask lets (a document saved for the user, like any
// other program's), or the user alone (a document only passed through, such as one to share).
enum class FileAccess { ByUmask, OwnerOnly };

// Writes `bytes` to a new file `fileName` in `folder`, never replacing a file: a name already
// taken gets " (2)", " (3)", … before its ending. The path written, or none when the folder does
// not take the file.
std::optional<QString> writeNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes,
                                    FileAccess access = FileAccess::ByUmask);

// writeNewFile on a worker thread, so that a large document on a slow disk does not stall the
// window; `done` gets its outcome on this thread, unless `context` is gone by then.
void writeNewFileInBackground(QObject* context, const QString& folder, const QString& fileName, const QByteArray& bytes,
                              FileAccess access, std::function<void(const std::optional<QString>&)> done);

} // namespace quirevo
