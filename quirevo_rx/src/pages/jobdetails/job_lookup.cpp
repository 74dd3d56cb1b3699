/*
 * Finds a job by id and returns a pointer into the state's own list, valid only while that list
 * lives.
 */
#include "job_lookup.h"

namespace quirevo {

const Job* findJob(const JoblistState& state, qint64 id) {
    if (!state.isResult || !state.value) {
        return nullptr;
    }
    const auto found =
        std::find_if(state.value->begin(), state.value->end(), [id](const Job& j) { return j.id == id; });
    return found == state.value->end() ? nullptr : &*found;
}

} // namespace quirevo
