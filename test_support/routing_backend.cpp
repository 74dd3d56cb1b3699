#include "routing_backend.h"

#include <qcoro/qcorotimer.h>

namespace quirevo::test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

void RoutingBackend::on(const QString& method, const QString& path, int status, QByteArray body) {
    on(method, path, [status, body](const ApiRequest&) { return ApiResponse(status, body); });
}

void RoutingBackend::on(const QString& method, const QString& path, Handler handler) {
    m_routes.insert(method + u" "_s + path, std::move(handler));
}

QCoro::Task<ApiResponse> RoutingBackend::send(const ApiRequest& request, ConnectionMode) {
    const QString call = request.method() + u" "_s + request.path();
    QString recorded = call;
    if (request.queryParameters() && !request.queryParameters()->isEmpty()) {
        QStringList pairs;
        for (const auto& [key, value] : *request.queryParameters()) {
            pairs.append(key + u"="_s + value);
        }
        recorded += u"?"_s + pairs.join(u'&');
    }
    m_calls.append(recorded);
    // Ends when this frame does, before the caller resumes; also when the route throws.
    struct OnItsWay {
        std::shared_ptr<int> open;
        explicit OnItsWay(std::shared_ptr<int> count)
            : open(std::move(count)) {
            ++*open;
        }
        OnItsWay(const OnItsWay&) = delete;
        OnItsWay& operator=(const OnItsWay&) = delete;
        ~OnItsWay() { --*open; }
    } const onItsWay(m_open);
    const auto route = m_routes.constFind(call);
    // Read the answer now: the test may change the route while this one is on its way.
    ApiResponse response = route != m_routes.cend() ? (*route)(request) : ApiResponse(404, {});
    const std::shared_ptr<const QSet<QString>> held = m_held; // `this` may be gone when it resumes
    co_await QCoro::sleepFor(0ms);                            // a real answer never arrives inside send()
    while (held->contains(call)) {
        co_await QCoro::sleepFor(1ms);
    }
    co_return response;
}

} // namespace quirevo::test
