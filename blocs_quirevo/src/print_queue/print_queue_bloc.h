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
    bool releaseOnItsWay() const { return !isClosed() && m_releasesPending > 0; }

protected:
    QCoro::Task<> handle(PrintQueueEvent event) override;
    void onEvent(const PrintQueueEvent& event) override;
    // A new login holds no reservation of the one before and waits for none of its releases.
    void onStartOver() override;

private:
    ~PrintQueueBloc() override = default; // see LogicUnitBase

    // One overload per alternative of PrintQueueEvent: handle visits the variant, so a new event
    // type does not compile without its own run.
    QCoro::Task<> run(const InitPrintQueue& event);
    QCoro::Task<> run(const SetDeviceId& event);
    QCoro::Task<> run(const LockQueue& event);
    QCoro::Task<> run(const CancelJob& event);

    void lockAnswered(quint64 login, bool refused);
    void releaseAnswered(quint64 login);

    ApiRequest queueRequest(const QString& method) const;
    QCoro::Task<> _postQueue();
    QCoro::Task<> _deleteQueue();

    ApiCaller m_api;
    std::optional<QString> m_deviceId;
    bool m_mayBeReserved = false;
    int m_locksPending = 0; // asked for and not answered
    int m_releasesPending = 0;
    quint64 m_login = 0;        // counts the new logins; a call of a login before counts for none
    bool m_callRunning = false; // a lock or release waits for its answer
    bool m_callCutOff = false;  // ... and it belongs to a login before
};

} // namespace quirevo
