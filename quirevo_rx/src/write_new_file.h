#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quirevo {

// Writes `bytes` to a new file `fileName` in `folder`, never replacing a file: a name already
// taken gets " (2)", " (3)", … before its ending. The path written, or none when the folder does
// not take the file.
std::optional<QString> writeNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace quirevo
