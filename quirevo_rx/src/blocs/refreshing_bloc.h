#pragma once

#include <QList>
#include <memory>
#include <variant>

#include "common/logic_unit.h"
#include "common/periodic_timer.h"
#include "models/dispatcher_task.h"

namespace quirevo {

class Clock;

// Every published state is a new object: each tick must reach the listener.
struct RefreshingState {
    using Ptr = std::shared_ptr<const RefreshingState>;
    bool isIdle = false;
    bool isRefreshing = false;
    bool refreshJobs = false;
    bool refreshUploads = false;

    static Ptr idle();
    static Ptr refreshing(bool refreshJobs);
    QString toString() const;
};

struct ForceRefreshing {
    QString toString() const;
};
struct UnforceRefreshing {
    QString toString() const;
};
struct PutUploads {
    QList<DispatcherTask> uploads;
    QString toString() const;
};
struct Trigger {
    QString toString() const;
};
using RefreshingEvent = std::variant<ForceRefreshing, UnforceRefreshing, PutUploads, Trigger>;

// Polls jobs and uploads once a second while uploads are processed or while forced
// (a printer is reserved for the scan and copy lists).
class RefreshingBloc final : public LogicUnit<RefreshingEvent, RefreshingState::Ptr> {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kPeriod{1};

    explicit RefreshingBloc(Clock& clock);

    void onEnableForce();
    void onDisableForce();
    void onAddUploads(QList<DispatcherTask> uploads);

protected:
    QCoro::Task<> handle(RefreshingEvent event) override;

private:
    ~RefreshingBloc() override = default; // see LogicUnitBase

    void onClose() override;
    void startTimer(const QString& startMessage);
    void cancelTimer();

    Clock& m_clock;
    QList<DispatcherTask> m_uploads;
    bool m_forced = false;
    std::unique_ptr<PeriodicTimer> m_timer;
};

} // namespace quirevo
