#include "joblist_mode_bloc.h"

#include "common/enum_text.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString toString(JoblistMode mode) {
    return enumText(mode);
}

QString SwitchMode::toString() const {
    return u"[SwitchMode "_s + quirevo::toString(mode) + u']';
}

JoblistModeBloc::JoblistModeBloc()
    : LogicUnit(u"JoblistModeBloc"_s, JoblistMode::print, {.event = UnitLog::Event::Prefixed}) {}

void JoblistModeBloc::onSwitch(JoblistMode mode) {
    add(SwitchMode{mode});
}

QCoro::Task<> JoblistModeBloc::handle(SwitchMode event) {
    if (event.mode != state()) {
        publish(event.mode);
    }
    co_return;
}

} // namespace quirevo
