#pragma once

#include <memory>
#include <variant>

#include "common/logic_unit.h"
#include "common/periodic_timer.h"

namespace quirevo {

class Clock;

// Every beat is a new object, so the listener renews the reservation on each one.
struct ScanState {
    using Ptr = std::shared_ptr<const ScanState>;
    bool isActive = false;
    bool isBeating = false;

    static Ptr idle();
    static Ptr beating();
    QString toString() const;
};

struct EnableHeartbeat {
    QString toString() const;
};
struct DisableHeartbeat {
    QString toString() const;
};
struct TriggerHeartbeat {
    QString toString() const;
};
using ScanEvent = std::variant<EnableHeartbeat, DisableHeartbeat, TriggerHeartbeat>;

// The heartbeat that keeps a printer reserved while a scan or copy list is open.
class ScanBloc final : public LogicUnit<ScanEvent, ScanState::Ptr> {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kPeriod{50};

    explicit ScanBloc(Clock& clock);

    void onStart();
    void onCancel();

protected:
    QCoro::Task<> handle(ScanEvent event) override;

private:
    ~ScanBloc() override = default; // see LogicUnitBase

    void onClose() override;

    Clock& m_clock;
    std::unique_ptr<PeriodicTimer> m_timer;
};

} // namespace quirevo
