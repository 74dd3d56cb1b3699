#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <deque>

#include "backend.h"

namespace quirevo {

class Clock;

// One exchange with the service as support needs to see it: never a header, body or query.
struct Exchange {
    QDateTime time;
    QString method;
    QString path;   // without the query
    int status = 0; // 0: no answer
    qint64 milliseconds = 0;
    qint64 bytes = 0; // of the answer

    // "16.12.2026 16:40:01  GET /api/v1/jobs  200  35 ms  1234 B"
    QString toText() const;
};

// The last exchanges of the session, oldest first.
class ExchangeLog final : public QObject {
    Q_OBJECT

public:
    explicit ExchangeLog(qsizetype capacity = 200, QObject* parent = nullptr);

    void add(Exchange exchange);
    const std::deque<Exchange>& entries() const { return m_entries; }

signals:
    void added();

private:
    qsizetype m_capacity;
    std::deque<Exchange> m_entries;
};

// A backend that writes each exchange through it into a log.
class RecordingBackend final : public Backend {
public:
    RecordingBackend(Backend& inner, ExchangeLog& log, Clock& clock);

    QString host() const override { return m_inner.host(); }
    QString basePath() const override { return m_inner.basePath(); }
    QCoro::Task<ApiResponse> send(const ApiRequest& request, ConnectionMode mode) override;

private:
    Backend& m_inner;
    ExchangeLog& m_log;
    Clock& m_clock;
};

} // namespace quirevo
