#include "print_queue_bloc.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quirevo {

using namespace Qt::StringLiterals;

PrintQueueBloc::PrintQueueBloc(Backend& backend)
    : LogicUnit(u"PrintQueueBloc"_s, PrintQueueState::init())
    , m_backend(backend) {
    logStarted(LogLevel::Fine);
}

void PrintQueueBloc::onStart(const QString& token) {
    add(InitPrintQueue{token});
}
void PrintQueueBloc::onSetDeviceId(const QString& deviceId) {
    add(SetDeviceId{deviceId});
}
void PrintQueueBloc::onLockDevice() {
    add(LockQueue{});
}
void PrintQueueBloc::onDelete() {
    add(CancelJob{});
}

void PrintQueueBloc::onTransition(const PrintQueueState::Ptr&, const PrintQueueEvent&,
                                  const PrintQueueState::Ptr& next) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"State: "_s + next->toString());
    }
}

QCoro::Task<> PrintQueueBloc::handle(PrintQueueEvent event) {
    if (log().isLoggable(LogLevel::Fine)) {
        log().fine(u"Event: "_s + toString(event));
    }
    try {
        co_await std::visit([this](const auto& e) { return run(e); }, event);
    } catch (const ApiException& e) {
        publish(PrintQueueState::exception(e));
    }
}

QCoro::Task<> PrintQueueBloc::run(const InitPrintQueue& event) {
    m_token = event.token;
    co_return;
}

QCoro::Task<> PrintQueueBloc::run(const SetDeviceId& event) {
    m_deviceId = event.deviceId;
    publish(PrintQueueState::result(
        std::make_shared<const PrintQueueResult>(PrintQueueResult{PrintQueueTaskList(), PrintQueueTaskList()})));
    co_return;
}

QCoro::Task<> PrintQueueBloc::run(const LockQueue&) {
    co_await _postQueue();
    publish(PrintQueueState::locked());
}

QCoro::Task<> PrintQueueBloc::run(const CancelJob&) {
    co_await _deleteQueue();
    publish(PrintQueueState::result(std::make_shared<const PrintQueueResult>()));
}

// Without a printer there is nothing to lock or release: no request, no state.
ApiRequest PrintQueueBloc::queueRequest(const QString& method) const {
    if (!m_deviceId) {
        throw std::logic_error("no printer chosen");
    }
    ApiRequest request(method, u"/printers/"_s + *m_deviceId + u"/queue"_s, m_backend);
    request.setHeader(u"X-Api-Key"_s, m_token.value_or(QString()));
    return request;
}

QCoro::Task<> PrintQueueBloc::_postQueue() {
    const ApiRequest request = queueRequest(u"POST"_s);
    log().finer(u"_postQueue "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    // The body is logged before the status is checked, refused answers included.
    log().finer(u"_postQueue: "_s + QString::number(response.statusCode()) + u' ' + response.text());
    if (response.statusCode() != 202) {
        throw ApiException(response.statusCode(), u"not 202"_s);
    }
    // The reservation's identifier; nothing uses it, but it must be JSON.
    [[maybe_unused]] const auto reservation = nlohmann::json::parse(response.bytes().cbegin(), response.bytes().cend());
}

QCoro::Task<> PrintQueueBloc::_deleteQueue() {
    const ApiRequest request = queueRequest(u"DELETE"_s);
    log().finer(u"_deleteQueue "_s + request.toString());

    const ApiResponse response = co_await m_backend.send(request);
    log().finer(u"_deleteQueue: "_s + QString::number(response.statusCode()));
    if (response.statusCode() != 205) {
        throw ApiException(response.statusCode(), u"not 205"_s);
    }
}

} // namespace quirevo
