#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "common/logger.h"
#include "models/job.h"

namespace quirevo {

// Desktop notices through a job's life, each of which the user can switch off: a document of this
// program (dropped, chosen, or from the spool folder, whose watcher tells when it takes one) became
// a job, a print was booked, the credit fell below the amount the user set. A click on a notice
// opens the job or the credit screen.
class JobNotices final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobNotices)

public:
    // The stored settings: "false" switches a kind of notice off; an amount in cents sets the credit's.
    static constexpr char kJobsKey[] = "notice_jobs";
    static constexpr char kPrintsKey[] = "notice_prints";
    static constexpr char kCreditBelowKey[] = "notice_credit_below";

    JobNotices(const AppScope& app, const SessionUnits& units, QObject* parent = nullptr);

    // Forgets what the last login saw: the next job list is the one compared against.
    void reset();
    // True while no notice is being looked up or shown.
    bool isIdle() const { return m_busy == 0; }

signals:
    void openJobRequested(qint64 id);
    void openCreditRequested();

private:
    void onJobs(const std::shared_ptr<const JobList>& jobs);
    void onUploadAccepted(const QString& filename);
    void onPrinted(const Job& job, const QString& deviceId);
    void onCredit(qint64 credit);
    void show(const char* key, const QString& title, const QString& body, const std::function<void()>& activated);
    void showIfBelow(qint64 credit, std::optional<qint64> before);
    void notify(const QString& title, const QString& body, const std::function<void()>& activated);

    const AppScope& m_app;
    SessionUnits m_units;
    Logger m_log{QStringLiteral("JobNotices")};
    std::optional<QSet<qint64>> m_known; // the jobs seen since the login; none before the first list
    QStringList m_pending;               // names of accepted uploads not yet seen as jobs
    std::optional<qint64> m_credit;
    int m_busy = 0; // notices on their way
};

} // namespace quirevo
