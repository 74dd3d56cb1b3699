/*
 * Reads typed values out of parsed JSON and parses bytes strictly. The typed readers get their
 * value through field(), so a missing key fails there, and then check its kind before converting,
 * since nlohmann's get() would turn 1.5 into an integer without complaint.
 */
#include "json_fields.h"

#include <QByteArray>

namespace quirevo::json {

namespace {

[[noreturn]] void wrongKind(const char* key, const char* expected, const nlohmann::json& value) {
    throw JsonShapeError(std::string("\"") + key + "\" is " + value.type_name() + ", not " + expected);
}

} // namespace

const nlohmann::json& field(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        throw JsonShapeError(std::string("expected an object with \"") + key + "\", got " + object.type_name());
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        throw JsonShapeError(std::string("\"") + key + "\" is missing");
    }
    // A reference into `object`, not a copy: it is valid only as long as that value lives
    // unchanged.
    return *it;
}

qint64 integer(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    // A key holding null is present, so it passes field() and fails here.
    if (!value.is_number_integer()) {
        wrongKind(key, "an integer", value);
    }
    return value.get<qint64>();
}

bool boolean(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    if (!value.is_boolean()) {
        wrongKind(key, "a boolean", value);
    }
    return value.get<bool>();
}

QString text(const nlohmann::json& object, const char* key) {
    const auto& value = field(object, key);
    if (!value.is_string()) {
        wrongKind(key, "a string", value);
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

const nlohmann::json& array(const nlohmann::json& value) {
    if (!value.is_array()) {
        throw JsonShapeError(std::string("expected an array, got ") + value.type_name());
    }
    return value;
}

nlohmann::json parse(const QByteArray& bytes) {
    // nlohmann's reader takes a NUL byte for the end of the text and would accept "[]\0junk";
    // no JSON text holds one, not even inside a string.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        // The reported position counts from 1: a NUL at index 2 is byte 3.
        throw nlohmann::json::parse_error::create(101, static_cast<std::size_t>(nul) + 1,
                                                  "syntax error: a NUL byte is not JSON", nullptr);
    }
    return nlohmann::json::parse(bytes.cbegin(), bytes.cend());
}

nlohmann::json parseOrDiscarded(const QByteArray& bytes) {
    if (bytes.contains('\0')) { // see parse()
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // Without a callback and with exceptions turned off, bad text gives a discarded value, which
    // is_discarded() tells from a real one.
    return nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
}

} // namespace quirevo::json
