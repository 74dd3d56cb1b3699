#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include <sys/types.h>

#include "spool_folder.h"

namespace quirevo::spool {

// What scripts/install-printer has the backend do as root (quirevo-spool --prepare-folder and
// --remove-folder): each folder is opened without following a link and checked, and owner and
// mode are changed on what was opened, so that nothing can be swapped in between a check and a
// change.
struct SetupResult {
    bool ok = false;
    QStringList messages; // what was done or why not, a sentence each
};

// Makes `path` the spool folder: no link anywhere in it, and every folder on the way root's and
// writable by root alone (missing ones are made so). The folder itself is made, or taken when it
// is already the printer's (its group is `group`); then it is root's, group `group`, mode 0755.
// With `user`, that user's own folder is made as a job would make it.
SetupResult prepareSpoolFolder(const QString& path, gid_t group, const std::optional<LocalUser>& user);

// Removes the users' empty folders, then the spool folder once nothing is left in it; one that
// still holds documents stays. A folder that is not the printer's is left as it is.
SetupResult removeSpoolFolder(const QString& path, gid_t group);

} // namespace quirevo::spool
