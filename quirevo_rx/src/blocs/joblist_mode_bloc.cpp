/*
 * Holds the current job list mode: onSwitch() wraps a mode in an event, and handle() compares it
 * with the state before publishing.
 */
#include "joblist_mode_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString toString(JoblistMode mode) {
    switch (mode) {
    case JoblistMode::print:
        return u"JoblistMode.print"_s;
    case JoblistMode::scan:
        return u"JoblistMode.scan"_s;
    // Leaves the switch for the return below, which also gives a value outside the three
    // enumerators a text.
    case JoblistMode::copy:
        break;
    }
    return u"JoblistMode.copy"_s;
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
