#pragma once

#include <QString>
#include <optional>

namespace quirevo {

// Documents handed to other programs through the share sheet live in a folder of the user's
// alone (mode 0700, never reached through a link), each run of the program in a sub-folder of its
// own that it holds locked while it runs and removes at its end. What a run that did not end
// that way left behind goes at a later start.

// This run's folder inside `base`, the path provider's temporary folder; made on first use, with
// `base` made or checked first. None when `base` is no folder of the user's alone: a link,
// another user's folder, or one inside a folder that others may change.
std::optional<QString> sharedDocumentsFolder(const QString& base);

// Removes the folders in `base` of runs that have ended (their lock is free). For the start.
void removeEndedRunsSharedDocuments(const QString& base);

} // namespace quirevo
