#pragma once

#include <QList>
#include <coroutine>
#include <deque>
#include <memory>

#include "exceptions/api_exception.h"
#include "models/backend.h"
#include "qt_printers.h"

namespace quirevo::test {

// Answers a request only when the test says so; for calls that are still open.
class HeldAnswer {
public:
    void answer(int status, QByteArray body = {});
    void fail(const QString& networkError);
    bool isWaiting() const { return static_cast<bool>(m_waiter); }

private:
    friend class FakeBackend;
    std::optional<ApiResponse> m_response;
    std::optional<QString> m_error;
    std::coroutine_handle<> m_waiter;
};

// Records every request and answers from a script, in order, always asynchronously.
class FakeBackend final : public Backend {
public:
    struct Sent {
        ApiRequest request;
        ConnectionMode mode;
    };

    QString host() const override { return QStringLiteral("backend.test"); }
    QCoro::Task<ApiResponse> send(const ApiRequest& request, ConnectionMode mode) override;

    void reply(int status, QByteArray body = {});
    void replyJson(int status, const char* json) { reply(status, QByteArray(json)); }
    void failWith(const QString& networkError, Unreached why = Unreached::Other);
    // The next request waits until the test answers through the returned handle.
    std::shared_ptr<HeldAnswer> hold();

    const QList<Sent>& sent() const { return m_sent; }
    const ApiRequest& lastRequest() const { return m_sent.back().request; }
    qsizetype pendingAnswers() const { return static_cast<qsizetype>(m_script.size()); }

private:
    struct Scripted {
        std::optional<ApiResponse> response;
        std::optional<QString> error;
        std::shared_ptr<HeldAnswer> held;
        Unreached why = Unreached::Other;
    };
    std::deque<Scripted> m_script;
    QList<Sent> m_sent;
};

} // namespace quirevo::test
