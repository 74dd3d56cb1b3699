#pragma once

#include "common/common_state.h"
#include "models/job.h"

namespace quirevo {

// The value is the unit's jobs list itself, not a copy: the current state's list is the one that
// getIndexById searches. A change comes as a new list; a published one stays as it was.
class JoblistState final : public StandardStates<JoblistState, JobList> {
public:
    // {jobs: <count>, error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
