/*
 * Turns the camera choice into events; handle() stores each choice and then publishes the matching
 * state.
 */
#include "camera_bloc.h"

#include "db/db_store.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {
const QString kCameraKey = u"camera_disabled"_s;
}

CameraBloc::CameraBloc(DBStore& store)
    : LogicUnit(u"CameraBloc"_s, CameraState::enabled(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::FromTo})
    , m_store(store) {}

void CameraBloc::onStart() {
    // The restored choice takes the same way as a new one, so it is written back to the settings
    // and handed to publish() even when it equals the initial state.
    if (m_store.settings().value(kCameraKey) == u"true"_s) {
        onDisable();
    } else {
        onEnable();
    }
}

void CameraBloc::onEnable() {
    add(EnableCamera{});
}
void CameraBloc::onDisable() {
    add(DisableCamera{});
}

QCoro::Task<> CameraBloc::handle(CameraEvent event) {
    const bool disable = std::holds_alternative<DisableCamera>(event);
    co_await m_store.insertSetting(kCameraKey, disable ? u"true"_s : u"false"_s);
    publish(disable ? CameraState::disabled() : CameraState::enabled());
}

} // namespace quirevo
