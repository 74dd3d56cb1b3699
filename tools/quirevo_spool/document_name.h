#pragma once

#include <QString>

namespace quirevo::spool {

// The longest name handed on, in characters; titles of web pages can run much longer.
inline constexpr qsizetype kMaxNameLength = 120;

// A job title made safe to use as a document's file name: control and formatting characters
// dropped, path separators and characters that file systems refuse replaced by "_", runs of
// blanks collapsed, blanks and dots trimmed from both ends (no hidden name, no ".."), and cut to
// kMaxNameLength. Empty when nothing usable is left.
QString documentName(const QString& title);

} // namespace quirevo::spool
