#include "job_copy.h"

#include "app_scope.h"
#include "common/clock.h"
#include "joblist/joblist_bloc.h"
#include "upload/upload_bloc.h"

namespace quirevo {

void copyJob(Clock& clock, const SessionUnits& units, qint64 id, bool image) {
    JoblistBloc& jobs = units.joblist;
    UploadBloc& uploads = units.upload;
    jobs.onCopyById(id, image);
    clock.callAfter(kRefreshAfterCopy, &jobs, [&jobs, &uploads] {
        uploads.onRefresh();
        jobs.onRefresh();
    });
}

} // namespace quirevo
