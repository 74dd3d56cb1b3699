/*
 * Writes a JSON value as readable text rather than as JSON: strings and keys lose their quotes, so
 * {"a":[1,"x"]} becomes {a: [1, x]}. The result cannot be parsed back.
 */
#include "json_text.h"

#include <QStringList>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Deeper documents are cut off: a service can nest far beyond what the stack holds.
constexpr int kMaxDepth = 64;

QString jsonText(const nlohmann::ordered_json& value, int depth) {
    // The outermost value has depth 0, so containers are written down to depth 64 and one at depth
    // 65 becomes "…". Simple values are written at that depth too, since they do not recurse.
    if (depth > kMaxDepth && (value.is_object() || value.is_array())) {
        return u"…"_s;
    }
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
        return u"null"_s;
    case nlohmann::ordered_json::value_t::string:
        // Taken by reference and returned as it is, without the quotes and escapes that dump()
        // would add.
        return QString::fromStdString(value.get_ref<const std::string&>());
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>() ? u"true"_s : u"false"_s;
    case nlohmann::ordered_json::value_t::object: {
        QStringList entries;
        for (const auto& [key, member] : value.items()) {
            entries.append(QString::fromStdString(key) + u": "_s + jsonText(member, depth + 1));
        }
        return u'{' + entries.join(u", ") + u'}';
    }
    case nlohmann::ordered_json::value_t::array: {
        QStringList entries;
        for (const auto& member : value) {
            entries.append(jsonText(member, depth + 1));
        }
        return u'[' + entries.join(u", ") + u']';
    }
    default:
        // Numbers end up here; dump() writes them as JSON does.
        return QString::fromStdString(value.dump());
    }
}

} // namespace

QString jsonText(const nlohmann::ordered_json& value) {
    return jsonText(value, 0);
}

} // namespace quirevo
