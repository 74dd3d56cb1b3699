#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace quirevo {

// The text of a text file, in this order: by its byte order mark (UTF-8, UTF-16 or UTF-32 in
// either byte order); as UTF-8 when the bytes are UTF-8, or UTF-8 but for a few bad sequences
// (at most one in three of the non-ASCII ones), each of which then reads as U+FFFD; otherwise as
// Windows-1252. Nothing for binary content: a NUL byte in a file without a UTF-16 or UTF-32
// mark, or a NUL character in one with it.
std::optional<QString> decodeTextFile(QByteArrayView bytes);

} // namespace quirevo
