#pragma once

#include "common/common_state.h"
#include "models/dispatcher_task.h"

namespace quirevo {

// The value is the unit's upload queue itself, not a copy. A change comes as a new list; a
// published one stays as it was. There is no busy state.
class UploadState final : public StandardStates<UploadState, DispatcherTaskList> {
public:
    // The own upload that this state ends: accepted by the service in a result, refused in an
    // exception. Absent in every other state.
    std::optional<int> uploadId;

    // {queue: [...], error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
