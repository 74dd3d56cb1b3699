#pragma once

#include <QString>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quirevo {

// A JSON value of another kind than the record expects (text where an integer is due, …).
class JsonKindError final : public std::runtime_error {
public:
    JsonKindError(std::string_view key, std::string_view expected)
        : std::runtime_error("\"" + std::string(key) + "\" is not " + std::string(expected)) {}
};

// How the record readers see a parsed JSON value; one of these per JSON library, so that the
// rules of reading live in one place (job_reading.h).
struct NlohmannAccess {
    using Value = const nlohmann::json*;

    static bool isNull(Value v) { return v->is_null(); }
    static bool isObject(Value v) { return v->is_object(); }
    static bool isBool(Value v) { return v->is_boolean(); }
    static bool isInteger(Value v) { return v->is_number_integer(); }
    static bool isText(Value v) { return v->is_string(); }

    static bool toBool(Value v) { return v->get<bool>(); }
    // nullopt when the integer does not fit into 64 signed bits.
    static std::optional<qint64> toInteger(Value v) {
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return static_cast<qint64>(u);
        }
        return v->get<std::int64_t>();
    }
    static QString toText(Value v) { return QString::fromStdString(v->get_ref<const std::string&>()); }

    // Calls fn(key, value) for every member of an object.
    template <typename Fn>
    static void forEach(Value object, Fn&& fn) {
        for (auto it = object->begin(); it != object->end(); ++it) {
            fn(std::string_view(it.key()), &it.value());
        }
    }
};

} // namespace quirevo
