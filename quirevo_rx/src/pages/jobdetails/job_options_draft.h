#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "models/job.h"

namespace quirevo {

class JoblistBloc;

// The one record of a job's options that every part of the details screen edits and sends: the
// job list unit's current options with the edits not yet answered laid over them. Parts that kept
// a copy each sent stale values of each other's options back to the service.
//
// One request is on its way at a time, each carrying one more edit over what the service took;
// edits made meanwhile wait their turn, so a refused request takes back only its own edit.
class JobOptionsDraft final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobOptionsDraft)

public:
    using Edit = std::function<void(JobOptions&)>;

    JobOptionsDraft(JoblistBloc& jobs, Job opened, QObject* parent = nullptr);

    qint64 jobId() const { return m_job.id; }
    // True once the job was found in a list of the unit.
    bool isFound() const { return m_found; }
    // The job as the unit has it (else as it was opened), with the options the user sees.
    Job job() const;
    JobOptions options() const;

    // Shows the edit at once and sends the whole record.
    void edit(const Edit& change);

signals:
    void changed();

private:
    void takeUnitJob();
    void answered(qint64 id, const JobOptions& sent, bool saved);
    void sendNext();

    JoblistBloc& m_jobs;
    Job m_job; // the unit's latest, without the edits
    bool m_found = false;
    std::optional<JobOptions> m_sent; // the record on its way
    Edit m_sending;                   // the edit it carries
    std::vector<Edit> m_queued;       // edits waiting their turn
};

} // namespace quirevo
