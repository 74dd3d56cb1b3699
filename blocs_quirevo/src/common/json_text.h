#pragma once

#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace quirevo {

// The text form of a JSON value as log lines show maps: {key: value, …}, [a, b], texts without
// quotes, null for null.
QString jsonText(const nlohmann::ordered_json& value);

// An optional field as JSON: its value, or null when empty.
template <typename T>
nlohmann::ordered_json jsonOrNull(const std::optional<T>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
}

inline nlohmann::ordered_json jsonOrNull(const std::optional<QString>& v) {
    return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json();
}

} // namespace quirevo
