#pragma once

#include <QString>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quirevo {

// A JSON value without the key or of the kind a reader needs.
class JsonShapeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers: an integer must be a JSON integer (not 1.0, not "1"), a text a JSON string.
namespace json {

const nlohmann::json& field(const nlohmann::json& object, const char* key);
qint64 integer(const nlohmann::json& object, const char* key);
bool boolean(const nlohmann::json& object, const char* key);
QString text(const nlohmann::json& object, const char* key);
const nlohmann::json& array(const nlohmann::json& value);
// Throws nlohmann::json::parse_error unless `bytes` are exactly one JSON text.
nlohmann::json parse(const QByteArray& bytes);
// The same without throwing: a discarded value unless `bytes` are exactly one JSON text.
nlohmann::json parseOrDiscarded(const QByteArray& bytes);

} // namespace json
} // namespace quirevo
