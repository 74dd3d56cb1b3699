#include "job_list_model.h"

#include "common/clock.h"
#include "job_texts.h"

namespace quirevo {

namespace {

bool sameJob(const Job& a, const Job& b) {
    return a.id == b.id && a.timestamp == b.timestamp && a.info == b.info && a.options == b.options;
}

} // namespace

JobListModel::JobListModel(const Clock& clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_clock(clock) {}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCountOf(*m_jobs);
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    const Job* job = jobAt(index.row());
    if (!job || index.parent().isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return jobTitle(*job);
    case Qt::AccessibleDescriptionRole:
        return jobDescription(*job, m_clock.now(), m_selected.contains(job->id));
    case JobIdRole:
        return job->id;
    case SelectedRole:
        return m_selected.contains(job->id);
    default:
        return {};
    }
}

const Job* JobListModel::jobAt(int row) const {
    if (row < 0 || row >= rowCountOf(*m_jobs)) {
        return nullptr;
    }
    // Row 0 of five jobs is element 4. The pointer leads into the current list, so it should not
    // be kept across setJobs().
    return &jobIn(*m_jobs, row);
}

int JobListModel::rowOf(qint64 id) const {
    return m_rowById.value(id, -1);
}

void JobListModel::setJobs(std::shared_ptr<const JobList> jobs) {
    if (!jobs || jobs == m_jobs) {
        return;
    }
    const JobList& before = *m_jobs;
    const JobList& after = *jobs;
    // The usual refresh keeps the jobs and their order: tell the view only which rows changed.
    bool sameIds = before.size() == after.size();
    for (qsizetype i = 0; sameIds && i < after.size(); ++i) {
        sameIds = before[i].id == after[i].id;
    }
    if (!sameIds) {
        beginResetModel();
        // The list and the row map change together between the two reset calls, so no view sees
        // one without the other.
        m_jobs = std::move(jobs);
        rebuildRows();
        endResetModel();
        return;
    }
    // The new list must be in place before dataChanged, as views read it in response; the old one
    // is held for comparing. The row map stays right because the ids have not moved.
    std::shared_ptr<const JobList> previous = std::exchange(m_jobs, std::move(jobs));
    const int rows = rowCountOf(*m_jobs);
    int first = -1;
    // Runs one step past the last row to close a run that reaches the end. If rows 1 and 2 of four
    // changed, row 3 ends the run and 1 to 2 is reported.
    for (int row = 0; row <= rows; ++row) {
        const bool changed = row < rows && !sameJob(jobIn(*previous, row), jobIn(*m_jobs, row));
        if (changed && first < 0) {
            first = row;
        } else if (!changed && first >= 0) {
            emit dataChanged(index(first), index(row - 1));
            first = -1;
        }
    }
}

void JobListModel::setSelection(const QList<qint64>& ids) {
    QSet<qint64> next(ids.begin(), ids.end());
    if (next == m_selected) {
        return;
    }
    // Every row draws its leading control from whether anything is selected at all.
    const bool wholeList = next.isEmpty() != m_selected.isEmpty();
    const QSet<qint64> changed = (next - m_selected) | (m_selected - next);
    m_selected = std::move(next);
    if (wholeList) {
        if (rowCount() > 0) {
            emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole, Qt::AccessibleDescriptionRole});
        }
        return;
    }
    for (qint64 id : changed) {
        const int row = rowOf(id);
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {SelectedRole, Qt::AccessibleDescriptionRole});
        }
    }
}

void JobListModel::rebuildRows() {
    m_rowById.clear();
    m_rowById.reserve(m_jobs->size());
    // A repeated id keeps its first row, the one nearest the top.
    for (int row = rowCountOf(*m_jobs) - 1; row >= 0; --row) {
        // Going from the bottom up, a later insert overwrites an earlier one.
        m_rowById.insert(jobIn(*m_jobs, row).id, row);
    }
}

} // namespace quirevo
