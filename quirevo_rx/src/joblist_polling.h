#pragma once

#include <QObject>

#include "blocs/refreshing_bloc.h"
#include "common/logic_unit.h"

namespace quirevo {

class Clock;
class JoblistBloc;
class UploadBloc;

// When the job list asks the service again by itself: every second while uploads wait in the
// service's queue or a printer is reserved for a scan or copy list, and once more when the queue
// has emptied, since the last poll may have fetched the jobs just before the service turned the
// last upload into one. Only while a job list is shown: each list starts from nothing (no queue
// seen, no printer reserved), and the polls end with it.
class JoblistPolling final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistPolling)

public:
    JoblistPolling(Clock& clock, JoblistBloc& joblist, UploadBloc& upload, QObject* parent = nullptr);
    ~JoblistPolling() override;

    // Polls for `list` until it is destroyed or another list is shown. The queue counts from the
    // next state the upload unit publishes.
    void show(QObject* list);
    bool isShown() const { return static_cast<bool>(m_refresh); }
    // No tick of the shown list is on its way.
    bool isIdle() const { return !m_refresh || m_refresh->isIdle(); }

    // A printer reserved for a scan or copy list: the jobs are polled even without uploads.
    void onEnableForce();
    void onDisableForce();

private:
    void hide();

    Clock& m_clock;
    JoblistBloc& m_joblist;
    UploadBloc& m_upload;
    UnitPtr<RefreshingBloc> m_refresh; // the shown list's; none while no list is shown
    int m_uploadListener = 0;
    QMetaObject::Connection m_listGone;
    bool m_uploadsPending = false; // the upload queue held documents when last seen
};

} // namespace quirevo
