/*
 * Provides name and job options for a spooled PDF, either as fixed defaults or from JSON. parse
 * reads each key through valueOf, which tells an absent value (nullopt) from a wrong one (Damaged
 * is thrown), so one bad value rejects the whole file.
 */
#include "spool_options.h"

#include <nlohmann/json.hpp>

#include "models/json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Thrown by valueOf and caught in parse; it does not leave this file.
struct Damaged {};

template <typename T>
std::optional<T> valueOf(const nlohmann::json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return std::nullopt;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) {
            throw Damaged{};
        }
        return found->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        // The range is checked before get, which would convert silently: 3000000000 is damaged and
        // not a negative number. 2.0 is damaged too, since JSON with a decimal point is no integer
        // here.
        if (!found->is_number_integer() || *found < std::numeric_limits<int>::min() ||
            *found > std::numeric_limits<int>::max()) {
            throw Damaged{};
        }
        return found->get<int>();
    } else {
        if (!found->is_string()) {
            throw Damaged{};
        }
        return QString::fromStdString(found->get<std::string>());
    }
}

} // namespace

QString isoLocalTime(const QDateTime& now) {
    // Local time carries no UTC offset in this format.
    return now.toLocalTime().toString(Qt::ISODateWithMs);
}

SpoolOptions SpoolOptions::defaults(const QDateTime& now) {
    return SpoolOptions{u"document_"_s + isoLocalTime(now),
                        UploadOptions{.a3 = false, .color = false, .copies = 1, .duplex = 0}};
}

std::optional<SpoolOptions> SpoolOptions::parse(const QByteArray& json) {
    const nlohmann::json map = quirevo::json::parseOrDiscarded(json);
    // Also turns away valid JSON of another shape, such as a list or a bare number.
    if (!map.is_object()) {
        return std::nullopt;
    }
    try {
        // Missing keys stay unset and are not filled from defaults(): an empty object {} gives
        // options without any value.
        return SpoolOptions{valueOf<QString>(map, "filename"), UploadOptions{.a3 = valueOf<bool>(map, "a3"),
                                                                             .color = valueOf<bool>(map, "color"),
                                                                             .copies = valueOf<int>(map, "copies"),
                                                                             .duplex = valueOf<int>(map, "duplex")}};
    } catch (const Damaged&) {
        return std::nullopt;
    }
}

} // namespace quirevo
