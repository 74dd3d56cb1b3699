#pragma once

#include "common/common_state.h"
#include "models/dispatcher_task.h"

namespace quirevo {

// The value is the unit's upload queue itself, not a copy. A change comes as a new list; a
// published one stays as it was. There is no busy state.
class UploadState final : public StandardStates<UploadState, DispatcherTaskList> {
public:
    // {queue: [...], error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
