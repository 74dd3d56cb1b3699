#include "job_list_reader.h"

#include <simdjson.h>

#include "job_reading.h"
#include "json_fields.h"

namespace quirevo {

namespace {

// simdjson's DOM: several times faster than a general DOM on lists of thousands of jobs.
struct SimdAccess {
    using Value = simdjson::dom::element;

    static bool isNull(Value v) { return v.is_null(); }
    static bool isObject(Value v) { return v.is_object(); }
    static bool isArray(Value v) { return v.is_array(); }
    static bool isBool(Value v) { return v.is_bool(); }
    static bool isInteger(Value v) {
        const auto type = v.type();
        return type == simdjson::dom::element_type::INT64 || type == simdjson::dom::element_type::UINT64;
    }
    static bool isText(Value v) { return v.is_string(); }

    static bool toBool(Value v) { return v.get_bool().value_unsafe(); }
    // The parser gives INT64 to everything that fits; UINT64 means beyond 64 signed bits.
    static std::optional<qint64> toInteger(Value v) {
        if (v.type() != simdjson::dom::element_type::INT64) {
            return std::nullopt;
        }
        return static_cast<qint64>(v.get_int64().value_unsafe());
    }
    static QString toText(Value v) {
        const std::string_view s = v.get_string().value_unsafe();
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

    template <typename Fn>
    static void forEach(Value object, Fn&& fn) {
        const simdjson::dom::object members = object.get_object().value_unsafe(); // named: a temporary would dangle
        for (const auto [key, value] : members) {
            fn(key, value);
        }
    }
    template <typename Fn>
    static void forEachElement(Value array, Fn&& fn) {
        const simdjson::dom::array elements = array.get_array().value_unsafe();
        for (const Value element : elements) {
            fn(element);
        }
    }
};

} // namespace

// capacity() also counts the room in front of the data, which removing from the front leaves.
bool hasRoomBehind(const QByteArray& body, qsizetype bytes) {
    QByteArray shared = body; // data_ptr() has no const form in Qt 6.4; a shallow copy sees the same memory
    return shared.data_ptr().freeSpaceAtEnd() >= bytes;
}

struct JobListReader::Parser {
    simdjson::dom::parser parser;
};

JobListReader::JobListReader()
    : m_parser(std::make_unique<Parser>()) {}

JobListReader::~JobListReader() = default;

namespace {

// The general reader, for the few bodies that simdjson refuses for limits of its own.
JobList readByFromMap(const QByteArray& body) {
    const nlohmann::json list = json::parse(body);
    if (!list.is_array()) {
        throw JsonKindError("job list", "an array");
    }
    JobList jobs;
    jobs.reserve(static_cast<qsizetype>(list.size()));
    for (const nlohmann::json& element : list) {
        jobs.append(Job::fromMap(element));
    }
    return jobs;
}

} // namespace

JobList JobListReader::read(const QByteArray& body) {
    // A byte order mark may be ignored (RFC 8259), and every other reader of ours does.
    const qsizetype start = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The parser reads a little past the end; a body with room to spare needs no padded copy.
    const bool padded = hasRoomBehind(body, static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    simdjson::dom::element root;
    const auto error = m_parser->parser
                           .parse(reinterpret_cast<const std::uint8_t*>(body.constData() + start),
                                  static_cast<std::size_t>(body.size() - start), !padded)
                           .get(root);
    if (error == simdjson::NUMBER_ERROR || error == simdjson::DEPTH_ERROR) {
        // Numbers beyond a double or 64 bits and nesting deeper than 1024 are JSON all the same;
        // the general reader takes them, so the list reads as Job::fromMap reads it.
        return readByFromMap(body);
    }
    if (error) {
        throw std::runtime_error(std::string("job list: ") + simdjson::error_message(error));
    }
    if (!SimdAccess::isArray(root)) {
        throw JsonKindError("job list", "an array");
    }
    JobList jobs;
    jobs.reserve(static_cast<qsizetype>(root.get_array().value_unsafe().size()));
    SimdAccess::forEachElement(root,
                               [&jobs](SimdAccess::Value element) { jobs.append(reading::job<SimdAccess>(element)); });
    return jobs;
}

} // namespace quirevo
