/*
 * Builds a Token from JSON and writes it out again as JSON or text. Dates come in as integer Unix
 * seconds and go out as formatted local time, so the output of toMap() is no input for fromMap().
 */
#include "token.h"

#include <nlohmann/json.hpp>

#include "common/text_form.h"
#include "json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDateTime& date) {
    return date.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

} // namespace

QDateTime dateFromUnixSeconds(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
}

Token Token::fromMap(const nlohmann::json& map) {
    // `clientType` is not read from the map and stays unknown.
    Token t;
    // The readers throw at the first key that fails, so no partly filled Token is returned.
    t.id = json::integer(map, "id");
    t.userAgent = json::text(map, "user_agent");
    t.ip = json::text(map, "ip");
    t.location = json::text(map, "location");
    t.created = dateFromUnixSeconds(json::integer(map, "created"));
    t.updated = dateFromUnixSeconds(json::integer(map, "updated"));
    return t;
}

nlohmann::ordered_json Token::toMap() const {
    return {{"id", id},
            {"user_agent", userAgent.toStdString()},
            {"ip", ip.toStdString()},
            {"location", location.toStdString()},
            {"created", dateText(created).toStdString()},
            {"updated", dateText(updated).toStdString()}};
}

QString Token::toString() const {
    return TextMap()
        .number(u"id", id)
        .text(u"user_agent", userAgent)
        .text(u"ip", ip)
        .text(u"location", location)
        .text(u"created", dateText(created))
        .text(u"updated", dateText(updated))
        .toString();
}

} // namespace quirevo
