#include "job_options_draft.h"

#include "joblist/joblist_bloc.h"
#include "joblist/joblist_state.h"

namespace quirevo {

JobOptionsDraft::JobOptionsDraft(JoblistBloc& jobs, Job opened, QObject* parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_job(std::move(opened)) {
    takeUnitJob();
    // The unit's list, not the delivered state: a state published before an answer may arrive
    // after it, and must not bring older options back.
    m_jobs.listen(this, [this](const JoblistState::Ptr&) {
        takeUnitJob();
        emit changed();
    });
    connect(&m_jobs, &JoblistBloc::optionsAnswered, this, &JobOptionsDraft::answered);
}

void JobOptionsDraft::takeUnitJob() {
    if (!m_jobs.hasFetched()) {
        return;
    }
    const JobList& list = *m_jobs.jobs();
    const auto found = std::find_if(list.begin(), list.end(), [this](const Job& j) { return j.id == m_job.id; });
    if (found != list.end()) {
        m_job = *found;
        m_found = true;
    }
}

JobOptions JobOptionsDraft::options() const {
    JobOptions options = m_job.options.value_or(JobOptions::fresh());
    if (m_sending) {
        m_sending(options);
    }
    for (const Edit& e : m_queued) {
        e(options);
    }
    return options;
}

Job JobOptionsDraft::job() const {
    Job job = m_job;
    job.options = options();
    return job;
}

void JobOptionsDraft::edit(const Edit& change) {
    m_queued.push_back(change);
    if (!m_sent) {
        sendNext();
    }
    emit changed();
}

void JobOptionsDraft::sendNext() {
    if (m_queued.empty()) {
        return;
    }
    m_sending = m_queued.front();
    m_queued.erase(m_queued.begin());
    JobOptions record = m_job.options.value_or(JobOptions::fresh());
    m_sending(record);
    m_sent = record;
    m_jobs.onUpdateOptionsById(m_job.id, record);
}

void JobOptionsDraft::answered(qint64 id, const JobOptions& sent, bool saved) {
    if (id != m_job.id || !m_sent || sent != *m_sent) {
        return; // another screen's request for the job
    }
    m_sent.reset();
    m_sending = nullptr; // saved: the unit's list holds it now; refused: taken back
    if (saved) {
        m_job.options = sent;
        takeUnitJob();
    }
    sendNext();
    emit changed();
}

} // namespace quirevo
