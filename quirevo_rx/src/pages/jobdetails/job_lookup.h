#pragma once

#include "joblist/joblist_state.h"

namespace quirevo {

// The job with `id` in a result of the job list unit; null when the state carries no list or the
// job is not (or no longer) in it.
const Job* findJob(const JoblistState& state, qint64 id);

} // namespace quirevo
