#pragma once

#include <QDateTime>
#include <QSet>
#include <QWidget>
#include <optional>

#include "app_scope.h"
#include "blocs/scan_bloc.h"
#include "common/logger.h"
#include "joblist/joblist_state.h"
#include "joblist_slidable.h"
#include "print_queue/print_queue_state.h"

class QLabel;
class QListView;
class QStackedLayout;

namespace quirevo {

class ApiException;
class JobListModel;
class JoblistModeBloc;
class LockMark;

// The scans (or copies) that arrive from one printer while the list is open. The printer stays
// reserved for the user meanwhile and the jobs are fetched every second; the copy list sends
// every new job to print on that printer, each exactly once.
class JoblistScanList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistScanList)

public:
    JoblistScanList(const AppScope& app, const SessionUnits& units, std::optional<int> device, bool copies,
                    JoblistModeBloc& mode, QWidget* parent = nullptr);
    ~JoblistScanList() override;

    bool isCopyList() const { return m_copies; }
    const QSet<qint64>& handledIds() const { return m_handled; }
    JobListModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    LockMark* lockMark() const { return m_lock; }

    void openJob(qint64 id);
    void printJob(qint64 id);
    // What a double tap on the lock mark does: release a reserved printer, reserve a free one.
    void toggleLock();

    // The messages for refused calls, by status; empty for none.
    static QString joblistErrorMessage(int status);
    static QString printQueueErrorMessage(int status);

signals:
    void creditClicked();
    // The list, or the explanation in its place, was pulled down.
    void refreshRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString noun() const;
    void buildListPage();
    QWidget* buildHeader(QWidget* parent);
    QListView* buildRows(QWidget* parent);
    void buildExplanation();
    // Reserves the printer and starts the heartbeat, the subscriptions and the poll.
    void start();
    void drawJobs(const JoblistState::Ptr& state);
    void drawQueue(const PrintQueueState::Ptr& state);
    void handleJoblistError(const ApiException& error);
    void handleQueueError(const ApiException& error);
    void runAction(qint64 id, SlideAction action);
    QString deviceId() const { return m_device ? QString::number(*m_device) : QString(); }

    const AppScope& m_app;
    SessionUnits m_units;
    std::optional<int> m_device;
    bool m_copies;
    JoblistModeBloc& m_mode;
    Logger m_log{QStringLiteral("JoblistScanList")};
    UnitPtr<ScanBloc> m_heartbeat;
    QSet<qint64> m_existing;
    bool m_existingPending = false;
    QSet<qint64> m_handled;
    bool m_ownQueueStates = false; // the printer-queue unit has answered for this list's printer
    std::optional<QDateTime> m_lastErrorRefresh;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_explanation = nullptr;
    QLabel* m_subtitle = nullptr;
    LockMark* m_lock = nullptr;
    JobListModel* m_model = nullptr;
    QListView* m_view = nullptr;
    JoblistSlidable* m_slidable = nullptr;
};

} // namespace quirevo
