#pragma once

namespace quirevo::spool {

// The exit statuses CUPS gives a backend's end; the scheduler acts on them.
enum class BackendStatus {
    Ok = 0,     // the job is done
    Failed = 1, // the queue's error policy decides
    Stop = 4,   // the queue stops, the job waits in it: nothing is lost while the folder is unusable
    Cancel = 5, // this job cannot be handled; the queue goes on with the next
};

inline int exitCode(BackendStatus status) {
    return static_cast<int>(status);
}

} // namespace quirevo::spool
