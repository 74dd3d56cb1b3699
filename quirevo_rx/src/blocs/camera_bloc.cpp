#include "camera_bloc.h"

#include "db/db_store.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {
const QString kCameraKey = u"camera_disabled"_s;
}

CameraBloc::CameraBloc(DBStore& store)
    : LogicUnit(u"CameraBloc"_s, CameraState::enabled())
    , m_store(store) {}

void CameraBloc::onStart() {
    if (m_store.settings().value(kCameraKey) == u"true"_s) {
        onDisable();
    } else {
        onEnable();
    }
}

void CameraBloc::onEnable() { add(EnableCamera{}); }
void CameraBloc::onDisable() { add(DisableCamera{}); }

QCoro::Task<> CameraBloc::handle(CameraEvent event) {
    log().fine(u"Event: "_s + std::visit([](const auto& e) { return e.toString(); }, event));
    const bool disable = std::holds_alternative<DisableCamera>(event);
    co_await m_store.insertSetting(kCameraKey, disable ? u"true"_s : u"false"_s);
    publish(disable ? CameraState::disabled() : CameraState::enabled());
}

void CameraBloc::onTransition(const CameraState::Ptr& current, const CameraEvent&, const CameraState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Transition from "_s + current->toString() + u" to "_s + next->toString());
    }
}

} // namespace quirevo
