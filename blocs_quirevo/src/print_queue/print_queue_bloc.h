#pragma once

#include "common/logic_unit.h"
#include "models/api_call.h"
#include "print_queue_events.h"
#include "print_queue_state.h"

namespace quirevo {

// Reserves a printer for the user and releases it again.
class PrintQueueBloc final : public LogicUnit<PrintQueueEvent, PrintQueueState::Ptr> {
    Q_OBJECT

public:
    explicit PrintQueueBloc(Backend& backend);

    void onStart(const QString& token);
    void onSetDeviceId(const QString& deviceId);
    void onLockDevice();
    void onDelete();

    // Whether the printer may be reserved for the user: a lock was asked for since the last
    // release, and the service has not refused it. Follows the events as they are queued, so a
    // lock still on its way counts and a release asked for does not.
    bool mayBeReserved() const { return m_mayBeReserved; }
    // A release was asked for and its answer has not arrived.
    bool releaseOnItsWay() const { return !isClosed() && m_releasesAnswered < m_releasesAsked; }

protected:
    QCoro::Task<> handle(PrintQueueEvent event) override;
    void onEvent(const PrintQueueEvent& event) override;

private:
    ~PrintQueueBloc() override = default; // see LogicUnitBase

    QCoro::Task<> run(const InitPrintQueue& event);
    QCoro::Task<> run(const SetDeviceId& event);
    QCoro::Task<> run(const LockQueue& event);
    QCoro::Task<> run(const CancelJob& event);

    ApiRequest queueRequest(const QString& method) const;
    QCoro::Task<> _postQueue();
    QCoro::Task<> _deleteQueue();

    ApiCaller m_api;
    std::optional<QString> m_deviceId;
    bool m_mayBeReserved = false;
    quint64 m_locksAsked = 0;
    quint64 m_locksAnswered = 0;
    quint64 m_releasesAsked = 0;
    quint64 m_releasesAnswered = 0;
};

} // namespace quirevo
