#include "job_list_reader.h"

#include <cstdint>
#include <cstring>

#include <simdjson.h>

#include "job_reading.h"
#include "json_fields.h"

namespace quirevo {

namespace {

// simdjson's DOM, read straight from its tape (the format of simdjson's doc/tape.md): every
// dom::element access goes through the document to the tape, two dependent loads for each
// look at a value, which for a list of thousands took more time than the rules themselves.
struct TapeAccess {
    // The tape and the strings of one parsed document.
    struct Document {
        const std::uint64_t* tape;
        const std::uint8_t* strings;
    };
    struct Value {
        const std::uint64_t* word; // the value's first word on the tape
        const Document* document;
    };

    static constexpr std::uint64_t kPayload = (std::uint64_t(1) << 56) - 1;
    static char type(Value v) { return static_cast<char>(*v.word >> 56); }

    static bool isNull(Value v) { return type(v) == 'n'; }
    static bool isObject(Value v) { return type(v) == '{'; }
    static bool isArray(Value v) { return type(v) == '['; }
    static bool isBool(Value v) { return type(v) == 't' || type(v) == 'f'; }
    // 'u' holds what only fits 64 unsigned bits: an integer all the same, but too large for us.
    static bool isInteger(Value v) { return type(v) == 'l' || type(v) == 'u'; }
    static bool isText(Value v) { return type(v) == '"'; }

    static bool toBool(Value v) { return type(v) == 't'; }
    static std::optional<qint64> toInteger(Value v) {
        if (type(v) != 'l') {
            return std::nullopt;
        }
        return static_cast<qint64>(v.word[1]);
    }
    // A string on the tape: its length (32 bits) and its bytes, in the string buffer.
    static std::string_view textOf(const std::uint64_t* word, const Document* document) {
        const std::uint8_t* at = document->strings + (*word & kPayload);
        std::uint32_t length;
        std::memcpy(&length, at, sizeof(length));
        return {reinterpret_cast<const char*>(at + sizeof(length)), length};
    }
    static QString toText(Value v) {
        const std::string_view s = textOf(v.word, v.document);
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

    // The word after a value: containers name the index behind their end, numbers take two words.
    static const std::uint64_t* after(const std::uint64_t* word, const Document* document) {
        switch (static_cast<char>(*word >> 56)) {
        case '{':
        case '[':
            return document->tape + static_cast<std::uint32_t>(*word);
        case 'l':
        case 'u':
        case 'd':
            return word + 2;
        default:
            return word + 1;
        }
    }

    template <typename Fn>
    static void forEach(Value object, Fn&& fn) {
        const std::uint64_t* end = object.document->tape + static_cast<std::uint32_t>(*object.word) - 1;
        for (const std::uint64_t* key = object.word + 1; key != end;) {
            const std::uint64_t* value = key + 1;
            fn(textOf(key, object.document), Value{value, object.document});
            key = after(value, object.document);
        }
    }
    template <typename Fn>
    static void forEachElement(Value array, Fn&& fn) {
        const std::uint64_t* end = array.document->tape + static_cast<std::uint32_t>(*array.word) - 1;
        for (const std::uint64_t* element = array.word + 1; element != end; element = after(element, array.document)) {
            fn(Value{element, array.document});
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
    if (!root.is_array()) {
        throw JsonKindError("job list", "an array");
    }
    const simdjson::dom::document& parsed = m_parser->parser.doc;
    const TapeAccess::Document document{parsed.tape.get(), parsed.string_buf.get()};
    const TapeAccess::Value list{document.tape + 1, &document}; // after the root word
    // Each job is built where it stays, in the list's own memory: QList's emplaceBack
    // value-initializes, and GCC clears all of a job built that way, or built elsewhere and moved
    // there, before filling it (a tenth of the time of reading it).
    qsizetype count = static_cast<qsizetype>(root.get_array().value_unsafe().size());
    if (count == 0xFFFFFF) { // the tape's count stops there
        count = 0;
        TapeAccess::forEachElement(list, [&count](TapeAccess::Value) { ++count; });
    }
    QArrayDataPointer<Job> jobs(QTypedArrayData<Job>::allocate(count));
    if (count > 0) {
        Q_CHECK_PTR(jobs.data()); // throws std::bad_alloc, as QList's own allocations do
    }
    TapeAccess::forEachElement(list, [&jobs](TapeAccess::Value element) {
        Job* job = new (jobs.data() + jobs.size) Job; // default-initialized: nothing cleared
        // Counted at once, so that a job that throws half read is destroyed with the others.
        ++jobs.size;
        reading::readJob<TapeAccess>(element, *job);
    });
    return JobList(std::move(jobs));
}

} // namespace quirevo
