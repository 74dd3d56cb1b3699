/*
 * Runs a heartbeat from onStart() until onCancel() or the closing of the unit. Both calls only add
 * events; handle() creates or drops the timer, and each tick adds a TriggerHeartbeat, which
 * publishes a beating state.
 */
#include "scan_bloc.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

ScanState::Ptr ScanState::idle() {
    return std::make_shared<ScanState>();
}

ScanState::Ptr ScanState::beating() {
    auto s = std::make_shared<ScanState>();
    s->isActive = true;
    s->isBeating = true;
    return s;
}

QString ScanState::toString() const {
    return u"[ScanState "_s + TextMap().flag(u"isActive", isActive).flag(u"isBeating", isBeating).toString() + u']';
}

QString EnableHeartbeat::toString() const {
    return u"[EnableHeartbeat]"_s;
}
QString DisableHeartbeat::toString() const {
    return u"[DisableHeartbeat]"_s;
}
QString TriggerHeartbeat::toString() const {
    return u"[TriggerHeartbeat]"_s;
}

ScanBloc::ScanBloc(Clock& clock)
    : LogicUnit(u"ScanBloc"_s, ScanState::idle(), {.event = UnitLog::Event::Prefixed})
    , m_clock(clock) {}

void ScanBloc::onStart() {
    add(EnableHeartbeat{});
}
void ScanBloc::onCancel() {
    add(DisableHeartbeat{});
}

void ScanBloc::onClose() {
    // The callback captures this object, so the timer is dropped before the base class closes the
    // unit.
    m_timer.reset();
    LogicUnit::onClose();
}

QCoro::Task<> ScanBloc::handle(ScanEvent event) {
    if (std::holds_alternative<EnableHeartbeat>(event)) {
        // A repeated start keeps the running timer, so the beats go on in their rhythm. Enabling
        // publishes nothing itself: the state changes only when a TriggerHeartbeat is handled.
        if (m_timer) {
            log().finer(u"heartbeat already running"_s);
        } else {
            log().finer(u"starting heartbeat"_s);
            m_timer = std::make_unique<PeriodicTimer>(m_clock, kPeriod, [this] { add(TriggerHeartbeat{}); });
        }
    } else if (std::holds_alternative<DisableHeartbeat>(event)) {
        log().finer(u"cancelling heartbeat"_s);
        // Without a running timer the reset does nothing, and idle is published all the same.
        m_timer.reset();
        publish(ScanState::idle());
    } else {
        publish(ScanState::beating());
    }
    co_return;
}

} // namespace quirevo
