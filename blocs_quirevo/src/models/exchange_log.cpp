#include "exchange_log.h"

#include <QElapsedTimer>
#include <QPointer>

#include "common/clock.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString Exchange::toText() const {
    return u"%1  %2 %3  %4  %5 ms  %6 B"_s.arg(time.toString(u"dd.MM.yyyy HH:mm:ss"_s), method, path)
        .arg(status)
        .arg(milliseconds)
        .arg(bytes);
}

ExchangeLog::ExchangeLog(qsizetype capacity, QObject* parent)
    : QObject(parent)
    , m_capacity(capacity) {}

void ExchangeLog::add(Exchange exchange) {
    m_entries.push_back(std::move(exchange));
    while (static_cast<qsizetype>(m_entries.size()) > m_capacity) {
        m_entries.pop_front();
    }
    emit added();
}

RecordingBackend::RecordingBackend(Backend& inner, ExchangeLog& log, Clock& clock)
    : m_inner(inner)
    , m_log(log)
    , m_clock(clock) {}

QCoro::Task<ApiResponse> RecordingBackend::send(const ApiRequest& request, ConnectionMode mode) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    Exchange exchange{m_clock.now(), request.method(), m_inner.basePath() + request.path()};
    // A call may end after the session that sent it, and its log, are gone.
    const QPointer<ExchangeLog> log(&m_log);
    QElapsedTimer timer;
    timer.start();
    try {
        ApiResponse response = co_await m_inner.send(request, mode);
        exchange.status = response.statusCode();
        exchange.bytes = response.bytes().size();
        exchange.milliseconds = timer.elapsed();
        if (log) {
            log->add(std::move(exchange));
        }
        co_return response;
    } catch (...) {
        exchange.milliseconds = timer.elapsed();
        if (log) {
            log->add(std::move(exchange));
        }
        throw;
    }
}

} // namespace quirevo
