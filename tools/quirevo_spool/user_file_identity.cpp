#include "user_file_identity.h"

#include <cerrno>

#include <grp.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quirevo::spool {

namespace {

using Capabilities = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;

int capabilities(Capabilities& into) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, into.data()) == 0 ? 0 : errno;
}

int setCapabilities(const Capabilities& to) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, to.data()) == 0 ? 0 : errno;
}

// setfsuid and setfsgid report no error: the id now in effect tells.
bool fileSystemUserIs(uid_t uid) {
    return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == uid;
}
bool fileSystemGroupIs(gid_t gid) {
    return static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) == gid;
}

} // namespace

UserFileIdentity::UserFileIdentity(const LocalUser& user) {
    if (::geteuid() != 0 || user.uid == 0) {
        m_error = ::geteuid() == user.uid ? 0 : EPERM;
        return;
    }
    m_fsuid = ::geteuid();
    m_fsgid = ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count < 0) {
        m_error = errno;
        return;
    }
    m_groups.resize(static_cast<size_t>(count));
    if (::getgroups(count, m_groups.data()) != count) {
        m_error = errno != 0 ? errno : EAGAIN;
        return;
    }
    if ((m_error = capabilities(m_capabilities)) != 0) {
        return;
    }
    if (::setgroups(1, &user.gid) != 0) {
        m_error = errno;
        return;
    }
    m_switched = true;
    ::setfsgid(user.gid);
    ::setfsuid(user.uid); // takes the file-system capabilities out of effect
    if (!fileSystemGroupIs(user.gid) || !fileSystemUserIs(user.uid)) {
        m_error = EPERM;
        restore();
        return;
    }
    // The others too: with CAP_SYS_RESOURCE the writes would ignore the user's quota and the
    // blocks a file system keeps for root.
    Capabilities none = m_capabilities;
    for (__user_cap_data_struct& part : none) {
        part.effective = 0;
    }
    if ((m_error = setCapabilities(none)) != 0) {
        restore();
    }
}

UserFileIdentity::~UserFileIdentity() {
    restore();
}

int UserFileIdentity::restore() {
    if (!m_switched) {
        return 0;
    }
    // The real ids are root's: going back needs no capability, and brings the file-system ones back.
    ::setfsuid(m_fsuid);
    ::setfsgid(m_fsgid);
    if (!fileSystemUserIs(m_fsuid) || !fileSystemGroupIs(m_fsgid)) {
        return EPERM;
    }
    if (const int error = setCapabilities(m_capabilities)) {
        return error;
    }
    if (::setgroups(m_groups.size(), m_groups.data()) != 0) {
        return errno;
    }
    m_switched = false;
    return 0;
}

} // namespace quirevo::spool
