#pragma once

#include <QString>
#include <optional>

namespace quirevo {

// Why this process could not delete the file at `path` (a spooled document written by another
// user, say), for a log line; nullopt when it can.
std::optional<QString> whyNotDeletable(const QString& path);

// Why this process cannot read the file at `path`, for a log line: missing permission with the
// file's owner and mode, or that it is gone or not a regular file.
QString whyNotReadable(const QString& path);

} // namespace quirevo
