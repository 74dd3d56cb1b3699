#include "host_check_bloc.h"

#include <QElapsedTimer>

#include "common/text_form.h"
#include "exceptions/api_exception.h"
#include "models/backend.h"

namespace quirevo {

using namespace Qt::StringLiterals;

HostCheckState::Ptr HostCheckState::init() {
    return std::make_shared<HostCheckState>();
}

HostCheckState::Ptr HostCheckState::checking() {
    auto s = std::make_shared<HostCheckState>();
    s->isChecking = true;
    return s;
}

HostCheckState::Ptr HostCheckState::answered(int status, qint64 milliseconds) {
    auto s = std::make_shared<HostCheckState>();
    s->isAnswered = true;
    s->status = status;
    s->milliseconds = milliseconds;
    return s;
}

HostCheckState::Ptr HostCheckState::silent() {
    auto s = std::make_shared<HostCheckState>();
    s->isSilent = true;
    return s;
}

QString HostCheckState::toString() const {
    return u"[HostCheckState "_s +
           TextMap()
               .flag(u"isChecking", isChecking)
               .flag(u"isAnswered", isAnswered)
               .flag(u"isSilent", isSilent)
               .number(u"status", status)
               .toString() +
           u']';
}

QString CheckHost::toString() const {
    return u"[CheckHost]"_s;
}

HostCheckBloc::HostCheckBloc(Backend& backend)
    : LogicUnit(u"HostCheckBloc"_s, HostCheckState::init(), {.event = UnitLog::Event::Prefixed})
    , m_backend(backend) {}

void HostCheckBloc::onCheck() {
    add(CheckHost{});
}

QCoro::Task<> HostCheckBloc::handle(HostCheckEvent) {
    publish(HostCheckState::checking());
    QElapsedTimer timer;
    timer.start();
    HostCheckState::Ptr found = HostCheckState::silent();
    try {
        // Any answer says the host is there; the path needs no login.
        const ApiRequest request(u"GET"_s, u"/"_s, m_backend);
        const ApiResponse response = co_await m_backend.send(request, ConnectionMode::OneOff);
        found = HostCheckState::answered(response.statusCode(), timer.elapsed());
    } catch (const NetworkError&) {
    }
    publish(found);
}

} // namespace quirevo
