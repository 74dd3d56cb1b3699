#pragma once

#include "common/common_state.h"
#include "models/job.h"

namespace quirevo {

// The value is the unit's own jobs list, shared, never copied.
class JoblistState final : public StandardStates<JoblistState, JobList> {
public:
    // {jobs: <count>, error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
