#include "print_queue_bloc.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PrintQueueBloc::PrintQueueBloc(Backend& backend)
    : LogicUnit(u"PrintQueueBloc"_s, PrintQueueState::init(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::State})
    , m_api(backend, log(), this) {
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

QCoro::Task<> PrintQueueBloc::handle(PrintQueueEvent event) {
    try {
        // Overload resolution picks the run for the held alternative. It takes a reference into
        // `event`, which lives in this coroutine until the awaited run has ended.
        co_await std::visit([this](const auto& e) { return run(e); }, event);
    } catch (const ApiException& e) {
        publish(PrintQueueState::exception(e));
    }
}

QCoro::Task<> PrintQueueBloc::run(const InitPrintQueue& event) {
    m_api.setToken(event.token);
    co_return;
}

QCoro::Task<> PrintQueueBloc::run(const SetDeviceId& event) {
    // Only remembers the printer, without a request; the result with two empty lists replaces
    // whatever state the previous printer had left, a lock included.
    m_deviceId = event.deviceId;
    publish(PrintQueueState::result(
        std::make_shared<const PrintQueueResult>(PrintQueueResult{PrintQueueTaskList(), PrintQueueTaskList()})));
    co_return;
}

void PrintQueueBloc::onEvent(const PrintQueueEvent& event) {
    if (std::holds_alternative<LockQueue>(event)) {
        m_mayBeReserved = true;
        ++m_locksPending;
    } else if (std::holds_alternative<CancelJob>(event)) {
        m_mayBeReserved = false;
        ++m_releasesPending;
    }
}

void PrintQueueBloc::onStartOver() {
    // Called once more when a call that the new login cut off has ended; by then the new login
    // may have asked for its own.
    if (!m_callRunning && std::exchange(m_callCutOff, false)) {
        return;
    }
    m_callCutOff = m_callRunning;
    ++m_login;
    m_mayBeReserved = false;
    m_locksPending = 0;
    m_releasesPending = 0;
}

void PrintQueueBloc::lockAnswered(quint64 login, bool refused) {
    m_callRunning = false;
    if (login != m_login) {
        return;
    }
    --m_locksPending;
    // Refused: nothing is reserved, unless a later lock asks again. A lock that had no answer may
    // have reached the service and still counts.
    if (refused && m_locksPending == 0) {
        m_mayBeReserved = false;
    }
}

void PrintQueueBloc::releaseAnswered(quint64 login) {
    m_callRunning = false;
    if (login == m_login) {
        --m_releasesPending;
    }
}

QCoro::Task<> PrintQueueBloc::run(const LockQueue&) {
    const quint64 login = m_login;
    m_callRunning = true;
    try {
        co_await _postQueue();
    } catch (const ApiException&) {
        lockAnswered(login, true);
        throw;
    } catch (...) {
        lockAnswered(login, false);
        throw;
    }
    lockAnswered(login, false);
    publish(PrintQueueState::locked());
}

QCoro::Task<> PrintQueueBloc::run(const CancelJob&) {
    const quint64 login = m_login;
    m_callRunning = true;
    try {
        co_await _deleteQueue();
    } catch (...) {
        releaseAnswered(login);
        throw;
    }
    releaseAnswered(login);
    publish(PrintQueueState::result(std::make_shared<const PrintQueueResult>()));
}

// Without a printer there is nothing to lock or release: no request, no state.
ApiRequest PrintQueueBloc::queueRequest(const QString& method) const {
    // The logic_error passes handle's catch, which takes ApiException only.
    if (!m_deviceId) {
        throw std::logic_error("no printer chosen");
    }
    return m_api.request(method, u"/printers/"_s + *m_deviceId + u"/queue"_s);
}

QCoro::Task<> PrintQueueBloc::_postQueue() {
    // The body is logged before the status is checked, refused answers included.
    const ApiResponse response =
        co_await m_api.send(queueRequest(u"POST"_s), {.name = u"_postQueue"_s,
                                                      .success = {202},
                                                      .refusal = u"not 202"_s,
                                                      .log = CallLog::Blank,
                                                      .answerText = AnswerText::StatusAndBody});
    // The reservation's identifier; nothing uses it, but it must be JSON.
    [[maybe_unused]] const auto reservation = json::parse(response.bytes());
}

QCoro::Task<> PrintQueueBloc::_deleteQueue() {
    co_await m_api.send(queueRequest(u"DELETE"_s),
                        {.name = u"_deleteQueue"_s, .success = {205}, .refusal = u"not 205"_s, .log = CallLog::Blank});
}

} // namespace quirevo
