#pragma once

#include <QString>

namespace quirevo {

// Gives the user's own regular files in `folder` whose names are not valid UTF-8 (a program that
// writes names in Latin-1, say) a valid name, each bad byte becoming "_", so that they can be
// opened by name like any other. A name already taken is left as it is. Returns how many were renamed.
int renameUndecodableNames(const QString& folder);

} // namespace quirevo
