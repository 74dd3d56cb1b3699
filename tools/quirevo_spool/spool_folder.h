#pragma once

#include <QString>
#include <optional>
#include <variant>

#include <sys/types.h>

#include "backend_status.h"
#include "file_descriptor.h"

namespace quirevo::spool {

// The spool folder holds a folder for each user who prints, named after them; a job goes only
// into the folder of the user who printed it. The spool folder is root's and only root changes
// it, so nobody can put a folder or a link in another user's place; each user's folder is
// theirs, mode 0700, and so are the files in it, mode 0600.
inline constexpr mode_t kSpoolFolderMode = 0755;
inline constexpr mode_t kUserFolderMode = 0700;
inline constexpr mode_t kDocumentMode = 0600;

// A local user: whose job it is.
struct LocalUser {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user of that name; nullopt when there is none, or for a name that cannot name a folder.
std::optional<LocalUser> localUser(const QString& name);

// Why a job could not be delivered: what the scheduler does, and the reason the queue shows.
struct Refusal {
    BackendStatus status = BackendStatus::Stop;
    QString message;
};

// What a failed write into the spool folder `folder`, as root, means: a full or unwritable folder
// stops the queue.
Refusal writeRefusal(int error, const QString& folder);

// What a failed write into a user's own folder `folder`, as that user, means: whatever the user
// may have brought about there (a folder closed, a file removed, the quota used up) cancels this
// job alone, and only a full or read-only file system stops the queue.
Refusal userFolderRefusal(int error, const QString& folder);

// The opened spool folder must belong to root (or to the backend's own user when it does not run
// as root) and be writable by its owner alone.
std::optional<Refusal> checkSpoolFolder(int folderFd, const QString& folder);

// Opens the user's own folder in the spool folder, made first when missing. An existing one is
// taken only when it is a real folder of that user's (or root's, from a run that stopped before
// handing it over) on the spool folder's own file system; its owner and mode are set again, on the
// opened folder.
std::variant<FileDescriptor, Refusal> openUserFolder(int spoolFd, const QString& spoolFolder, const LocalUser& user);

} // namespace quirevo::spool
