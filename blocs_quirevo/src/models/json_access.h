#pragma once

#include <QString>
#include <cstdint>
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

// What a record reader found where it expected a kind of value.
enum class Found {
    Good,     // the kind expected, read
    Null,     // JSON null
    TooLarge, // an integer beyond 64 signed bits
    Other,    // any other kind
};

// How the record readers see a JSON value; one of these per JSON library, so that the rules of
// reading live in one place (job_reading.h). Each value handed to a reader is read by exactly one
// of boolean, integer, text and forEach, or passed to skip; keys are compared by sameKey.
struct NlohmannAccess {
    using Value = const nlohmann::json*;
    using Key = std::string_view; // compared by reading::sameKey

    static bool isObject(Value v) { return v->is_object(); }

    static Found boolean(Value v, bool& out) {
        if (v->is_null()) {
            return Found::Null;
        }
        if (!v->is_boolean()) {
            return Found::Other;
        }
        out = v->get<bool>();
        return Found::Good;
    }
    static Found integer(Value v, qint64& out) {
        if (v->is_null()) {
            return Found::Null;
        }
        if (!v->is_number_integer()) {
            return Found::Other;
        }
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return Found::TooLarge;
            }
            out = static_cast<qint64>(u);
            return Found::Good;
        }
        out = v->get<std::int64_t>();
        return Found::Good;
    }
    // `out` stays valid as long as the value.
    static Found text(Value v, std::string_view& out) {
        if (v->is_null()) {
            return Found::Null;
        }
        if (!v->is_string()) {
            return Found::Other;
        }
        out = v->get_ref<const std::string&>();
        return Found::Good;
    }
    // A value no rule reads: the parse has checked it already.
    static void skip(Value) {}

    // Calls fn(key, value) for every member of an object.
    template <typename Fn>
    static void forEach(Value object, Fn&& fn) {
        for (auto it = object->begin(); it != object->end(); ++it) {
            fn(std::string_view(it.key()), &it.value());
        }
    }
};

} // namespace quirevo
