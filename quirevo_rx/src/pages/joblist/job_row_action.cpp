/*
 * Carries out the action chosen on a job's row by passing it to the job list unit, the copy helper
 * or the caller's download function.
 */
#include "job_row_action.h"

#include "app_scope.h"
#include "joblist/joblist_bloc.h"
#include "models/job.h"
#include "pages/job_copy.h"

namespace quirevo {

void runJobRowAction(const AppScope& app, const SessionUnits& units, const Job& job, SlideAction action,
                     const std::function<void()>& download) {
    switch (action) {
    case SlideAction::duplicate:
        copyJob(app.clock, units, job.id, false);
        break;
    case SlideAction::download:
        download();
        break;
    case SlideAction::keep: {
        JobOptions options = job.options.value_or(JobOptions::fresh());
        // An unset flag counts as off, so the first toggle turns it on; the other options are sent
        // along unchanged.
        options.keep = !options.keep.value_or(false);
        units.joblist.onUpdateOptionsById(job.id, options);
        break;
    }
    case SlideAction::remove:
        units.joblist.onDeleteById(job.id);
        break;
    }
}

} // namespace quirevo
