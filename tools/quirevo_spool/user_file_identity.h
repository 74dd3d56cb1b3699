#pragma once

#include <array>
#include <vector>

#include <linux/capability.h>
#include <sys/types.h>

#include "spool_folder.h"

namespace quirevo::spool {

// While it is in effect, this thread's file operations are checked as the user's: the file-system
// ids are theirs, their own group is the only one, and no capability is in effect, so their
// permissions and disk quota apply to what is written and the files are theirs. The real and saved
// ids stay root's, so the user may not signal, stop, trace or renice the process meanwhile: a job
// of theirs cannot hold up the queue. Without root only the process's own user can be taken on,
// which changes nothing.
class UserFileIdentity {
public:
    explicit UserFileIdentity(const LocalUser& user);
    ~UserFileIdentity();
    UserFileIdentity(const UserFileIdentity&) = delete;
    UserFileIdentity& operator=(const UserFileIdentity&) = delete;

    // 0 while the user's identity is in effect, else why it could not be taken on (an errno value).
    int error() const { return m_error; }

    // Back to the process's own identity; 0 or the error. Done by the destructor unless done before.
    int restore();

private:
    int m_error = 0;
    bool m_switched = false;
    uid_t m_fsuid = 0;
    gid_t m_fsgid = 0;
    std::vector<gid_t> m_groups;
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> m_capabilities{};
};

} // namespace quirevo::spool
