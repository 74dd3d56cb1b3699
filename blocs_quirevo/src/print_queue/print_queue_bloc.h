/*
 * Declares the unit that locks and releases a printer's queue; the public methods start the work,
 * and its outcome arrives as a published state.
 */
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

protected:
    QCoro::Task<> handle(PrintQueueEvent event) override;

private:
    ~PrintQueueBloc() override = default; // see LogicUnitBase

    // One overload per alternative of PrintQueueEvent: handle visits the variant, so a new event
    // type does not compile without its own run.
    QCoro::Task<> run(const InitPrintQueue& event);
    QCoro::Task<> run(const SetDeviceId& event);
    QCoro::Task<> run(const LockQueue& event);
    QCoro::Task<> run(const CancelJob& event);

    ApiRequest queueRequest(const QString& method) const;
    QCoro::Task<> _postQueue();
    QCoro::Task<> _deleteQueue();

    ApiCaller m_api;
    // Absent until the first SetDeviceId; queueRequest throws while it is.
    std::optional<QString> m_deviceId;
};

} // namespace quirevo
