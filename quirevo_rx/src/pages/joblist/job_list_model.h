#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <memory>

#include "models/job.h"

namespace quirevo {

class Clock;

// The print list's rows: the job list unit's jobs in reverse order (the newest first), with the
// selection. A new list changes only the rows whose jobs changed, so a view keeps its place. A row's
// accessible description says what the row draws beside its title, and the price.
class JobListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobListModel)

public:
    enum Role { JobIdRole = Qt::UserRole + 1, SelectedRole };

    explicit JobListModel(const Clock& clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The list as the unit published it (oldest first). The same list object again changes nothing.
    void setJobs(std::shared_ptr<const JobList> jobs);
    void setSelection(const QList<qint64>& ids);

    // Null for a row out of range.
    const Job* jobAt(int row) const;
    int rowOf(qint64 id) const;
    bool isSelected(qint64 id) const { return m_selected.contains(id); }
    bool hasSelection() const { return !m_selected.isEmpty(); }
    const std::shared_ptr<const JobList>& jobs() const { return m_jobs; }

private:
    int rowCountOf(const JobList& jobs) const { return static_cast<int>(jobs.size()); }
    const Job& jobIn(const JobList& jobs, int row) const { return jobs[jobs.size() - 1 - row]; }
    void rebuildRows();

    const Clock& m_clock;
    std::shared_ptr<const JobList> m_jobs = std::make_shared<JobList>();
    QHash<qint64, int> m_rowById;
    QSet<qint64> m_selected;
};

} // namespace quirevo
