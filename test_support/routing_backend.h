#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

#include "models/backend.h"

namespace quirevo::test {

// Answers by method and path, as a service does, for screens that drive several units at once.
// Every request is recorded as "METHOD /path" or "METHOD /path?key=value&…"; it is answered by
// method and path alone, and a path without an answer gets 404.
class RoutingBackend final : public Backend {
public:
    using Handler = std::function<ApiResponse(const ApiRequest&)>;

    QString host() const override { return QStringLiteral("backend.test"); }
    QCoro::Task<ApiResponse> send(const ApiRequest& request, ConnectionMode mode) override;

    void on(const QString& method, const QString& path, int status, QByteArray body = {});
    void on(const QString& method, const QString& path, Handler handler);

    // Answers to `method path` wait until release(), as on a slow line. Release before the end.
    void hold(const QString& method, const QString& path) { m_held->insert(method + QLatin1Char(' ') + path); }
    void release() { m_held->clear(); }

    // Every answer has reached its caller, which ran on to its next wait: for test::settled().
    bool isIdle() const { return *m_open == 0; }

    const QStringList& calls() const { return m_calls; }
    qsizetype count(const QString& call) const { return m_calls.count(call); }
    void clearCalls() { m_calls.clear(); }

private:
    QHash<QString, Handler> m_routes;
    QStringList m_calls;
    // Shared with the answers on their way, which may outlive the backend.
    std::shared_ptr<QSet<QString>> m_held = std::make_shared<QSet<QString>>();
    std::shared_ptr<int> m_open = std::make_shared<int>(0); // answers on their way, likewise
};

} // namespace quirevo::test
