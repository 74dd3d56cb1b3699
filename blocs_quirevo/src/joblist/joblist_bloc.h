#pragma once

#include "common/logic_unit.h"
#include "joblist_events.h"
#include "joblist_state.h"
#include "models/api_call.h"
#include "models/job_list_reader.h"

namespace quirevo {

// The account's print jobs: fetches the list and deletes, copies, re-options and prints jobs.
class JoblistBloc final : public LogicUnit<JoblistEvent, JoblistState::Ptr> {
    Q_OBJECT

public:
    // The message of the exception state of a print whose answer was lost and whose booking
    // the list cannot show (status 0).
    static const QString kPrintUnanswered;

    explicit JoblistBloc(Backend& backend);

    void onStart(const QString& token);
    void onRefresh();
    void onDeleteById(qint64 id);
    void onDelete(DeleteJob event);
    void onDeleteAll();
    void onPrintById(const QString& deviceId, qint64 id);
    void onPrint(PrintJob event);
    void onCopyById(qint64 id, bool image);
    void onUpdateOptionsById(qint64 id, const JobOptions& options);

    // The jobs as last fetched and changed, kept also while a request is on its way (when the
    // state carries no list).
    std::shared_ptr<const JobList> jobs() const { return m_jobs; }
    // True once a fetch of the list has succeeded: before that, jobs() knows nothing.
    bool hasFetched() const { return m_fetched; }
    // Position of the first job with `id` in the unit's list, or -1.
    int getIndexById(qint64 id) const;

signals:
    // A request of onUpdateOptionsById has been answered (`saved`) or has failed. Emitted before
    // the state that shows it reaches any listener.
    void optionsAnswered(qint64 id, const quirevo::JobOptions& sent, bool saved);
    // The service took the job for printing at the printer `deviceId` (the job as it was listed).
    void printed(const quirevo::Job& job, const QString& deviceId);

protected:
    QCoro::Task<> handle(JoblistEvent event) override;
    bool isRefresh(const JoblistEvent& event) const override { return std::holds_alternative<RefreshJobs>(event); }
    void onTransition(const JoblistState::Ptr& current, const JoblistEvent& event,
                      const JoblistState::Ptr& next) override;
    void onStartOver() override;

private:
    ~JoblistBloc() override = default; // see LogicUnitBase

    QCoro::Task<> run(const InitJobs& event);
    QCoro::Task<> run(const RefreshJobs& event);
    QCoro::Task<> run(const DeleteJob& event);
    QCoro::Task<> run(const DeleteAllJobs& event);
    QCoro::Task<> run(const PrintJob& event);
    enum class Printed { Yes, No, Unknown };
    QCoro::Task<Printed> printedAnyway(qint64 id);
    QCoro::Task<> run(const CopyJob& event);
    QCoro::Task<> run(const UpdateOptions& event);

    void publishJobs();
    qint64 targetId(const std::optional<qint64>& id, const std::optional<int>& index) const;
    QCoro::Task<> copyOnItsOwn(qint64 id, bool image);

    QCoro::Task<QByteArray> _getJobsBody();
    QCoro::Task<JobList> _getJobs();
    QCoro::Task<> _deleteJob(qint64 id);
    QCoro::Task<> _deleteAllJobs();
    QCoro::Task<> _printJob(const QString& deviceId, qint64 id);
    QCoro::Task<> _putJobOptions(qint64 id, const JobOptions& options);
    QCoro::Task<> _copyJob(qint64 id, bool image);

    ApiCaller m_api;
    std::shared_ptr<JobList> m_jobs = std::make_shared<JobList>();
    JobListReader m_reader;
    QByteArray m_bodyRead;                     // the last answer read into a list…
    std::shared_ptr<const JobList> m_listRead; // …and that list
    bool m_fetched = false;
};

} // namespace quirevo
