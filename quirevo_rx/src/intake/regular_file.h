#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quirevo {

// The bytes of the regular file at `path`, read without following a symbolic link at its last
// step; nullopt when it is a link, not a regular file, unreadable, or larger than `maxSize`.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize);

} // namespace quirevo
