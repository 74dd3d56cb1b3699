/*
 * Requests a top-up from the web host and takes the payment link out of the JSON answer. Network
 * errors, other status codes and unusable bodies become an empty string, so the caller tests for
 * that alone.
 */
#include "payment_link.h"

#include <nlohmann/json.hpp>

#include "console.h"
#include "exceptions/api_exception.h"
#include "models/backend.h"
#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QCoro::Task<QString> getPaymentLink(Backend& webHost, std::optional<int> euros, qint64 userId) {
    if (!euros || *euros <= 0) {
        co_return QString();
    }
    // The top-up service takes neither the API key nor a body.
    ApiRequest request(u"POST"_s, u"/aufwerter/create/"_s + QString::number(*euros), webHost,
                       QueryParameters{{u"user_id"_s, QString::number(userId)}});
    // For 10 euros and user 7 the request goes to /aufwerter/create/10 with user_id=7.
    ApiResponse response;
    try {
        response = co_await webHost.send(request, ConnectionMode::Persistent);
    } catch (const NetworkError&) {
        co_return QString();
    }
    if (response.statusCode() == 400) {
        writeConsole(u"error getting payment link: "_s + response.text());
        co_return QString();
    }
    if (response.statusCode() != 200) {
        co_return QString();
    }
    writeConsole(response.text());
    const auto body = json::parseOrDiscarded(response.bytes());
    // The order matters: a text that did not parse is no object, and operator[] on a const object
    // requires the key to exist.
    if (!body.is_object() || !body.contains("link") || !body["link"].is_string()) {
        co_return QString();
    }
    co_return QString::fromStdString(body["link"].get<std::string>());
}

} // namespace quirevo
