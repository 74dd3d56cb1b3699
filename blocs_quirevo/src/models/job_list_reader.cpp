#include "job_list_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

#include <simdjson.h>

#include "job_reading.h"
#include "json_fields.h"

namespace quirevo {

namespace {

namespace ondemand = simdjson::ondemand;

// What simdjson found wrong with a body, for read() to decide on.
struct ParseFailure {
    simdjson::error_code code;
};

[[noreturn, gnu::noinline, gnu::cold]] void fail(simdjson::error_code code) {
    throw ParseFailure{code};
}

inline void check(simdjson::error_code code) {
    if (code != simdjson::SUCCESS) [[unlikely]] {
        fail(code);
    }
}

// A JSON text from the byte after its opening quote, as it stands in the body when it has no
// escapes; the first stage of the parse has checked its characters already. Looked for eight
// bytes at a time: the padding lies behind the last text.
[[gnu::always_inline]] inline std::optional<std::string_view> plainText(const char* from) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    // The high bit of each zero byte, exact up to the first one.
    const auto zeroBytes = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
    for (const char* at = from;; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof(word));
        const std::uint64_t found = zeroBytes(word ^ ('"' * ones)) | zeroBytes(word ^ ('\\' * ones));
        if (found != 0) {
            const char* end = at + std::countr_zero(found) / 8;
            if (*end == '\\') {
                return std::nullopt;
            }
            return std::string_view(from, static_cast<std::size_t>(end - from));
        }
    }
}

// A member's key as it stands in the body: compared in place with the keys the rules know, and
// unescaped only when it is none of them and has escapes. Finding where each key ends took a
// tenth of the reading.
class MemberKey {
public:
    explicit MemberKey(ondemand::field& field)
        : m_field(field)
        , m_raw(field.key().raw()) {} // unescaped_key() forgets where the key stands

    [[gnu::always_inline]] friend bool sameKey(const MemberKey& key, std::string_view name) {
        // `name` has no quote or backslash: the key is `name` if its bytes are, and a quote follows.
        // The padding lies behind the last key, so the bytes compared are the body's.
        if (reading::sameKey(std::string_view(key.m_raw, name.size()), name) && key.m_raw[name.size()] == '"') {
            return true;
        }
        return !(key.m_looked && !key.m_unescaped) && key.sameUnescaped(name);
    }
    // For a key no rule compares: its escapes are checked all the same.
    void checkEscapes() const { unescaped(); }

private:
    [[gnu::noinline]] bool sameUnescaped(std::string_view name) const {
        return unescaped() && reading::sameKey(*unescaped(), name);
    }
    // The key unescaped, when it has escapes; read once.
    const std::optional<std::string_view>& unescaped() const {
        if (!m_looked) {
            m_looked = true;
            if (!plainText(m_raw)) {
                std::string_view s;
                check(m_field.unescaped_key().get(s));
                m_unescaped = s;
            }
        }
        return m_unescaped;
    }

    ondemand::field& m_field;
    const char* m_raw; // after the opening quote
    mutable bool m_looked = false;
    mutable std::optional<std::string_view> m_unescaped;
};

// simdjson's On-Demand front end: the body is read while it is parsed, in the order of the
// document. On-Demand checks only what is read, so whatever no rule reads is skipped by reading
// it all the same: a body is refused for the same faults as by a parse of the whole document.
// Values are passed by pointer, never copied: a copy of simdjson's iterators right after they
// were written stalls the processor on every member.
struct OnDemandAccess {
    using Value = ondemand::value*;
    using Key = MemberKey;

    // simdjson's own limit, which its parse of a whole document reports for deeper nesting.
    static constexpr std::int32_t kMaxDepth = static_cast<std::int32_t>(simdjson::DEFAULT_MAX_DEPTH);

    [[gnu::always_inline]] static char first(Value v) { return *v->raw_json_token().data(); }

    [[gnu::always_inline]] static bool isObject(Value v) { return first(v) == '{'; }

    [[gnu::always_inline]] static Found boolean(Value v, bool& out) {
        switch (first(v)) {
        case 't':
        case 'f':
            check(v->get_bool().get(out));
            return Found::Good;
        case 'n':
            return null(v);
        default:
            skip(v);
            return Found::Other;
        }
    }
    [[gnu::always_inline]] static Found integer(Value v, qint64& out) {
        const char c = first(v);
        if (c == '-' || (c >= '0' && c <= '9')) {
            // Integers first: they are what the service sends, and read faster than any number.
            std::int64_t i;
            if (v->get_int64().get(i) == simdjson::SUCCESS) {
                out = i;
                return Found::Good;
            }
            return number(v) == ondemand::number_type::unsigned_integer ? Found::TooLarge : Found::Other;
        }
        if (c == 'n') {
            return null(v);
        }
        skip(v);
        return Found::Other;
    }
    // `out` stays valid until the next body.
    [[gnu::always_inline]] static Found text(Value v, std::string_view& out) {
        switch (first(v)) {
        case '"':
            out = string(v);
            return Found::Good;
        case 'n':
            return null(v);
        default:
            skip(v);
            return Found::Other;
        }
    }

    // Reads a value no rule wants, to check it.
    static void skip(Value v) {
        switch (first(v)) {
        case '{': {
            ondemand::object members;
            check(v->get_object().get(members));
            forEachMember(members, v->current_depth(), [](const Key& key, Value member) {
                key.checkEscapes();
                skip(member);
            });
            return;
        }
        case '[': {
            ondemand::array elements;
            check(v->get_array().get(elements));
            forEachElement(elements, v->current_depth(), [](Value element) { skip(element); });
            return;
        }
        case '"':
            string(v);
            return;
        case 't':
        case 'f': {
            bool b;
            check(v->get_bool().get(b));
            return;
        }
        case 'n':
            null(v);
            return;
        default:
            number(v);
            return;
        }
    }

    template <typename Fn>
    static void forEach(Value object, Fn&& fn) {
        ondemand::object members;
        check(object->get_object().get(members));
        forEachMember(members, object->current_depth(), fn);
    }

    // `depth` is the object's, or the array's, for simdjson's limit.
    template <typename Fn>
    static void forEachMember(ondemand::object& members, std::int32_t depth, Fn&& fn) {
        checkDepth(depth);
        for (auto member : members) {
            check(member.error());
            ondemand::field& field = member.value_unsafe();
            const Key key(field);
            fn(key, &field.value());
        }
    }
    template <typename Fn>
    static void forEachElement(ondemand::array& elements, std::int32_t depth, Fn&& fn) {
        checkDepth(depth);
        for (auto element : elements) {
            check(element.error());
            fn(&element.value_unsafe());
        }
    }

private:
    static void checkDepth(std::int32_t depth) {
        if (depth > kMaxDepth) {
            fail(simdjson::DEPTH_ERROR);
        }
    }
    static Found null(Value v) {
        bool isNull;
        check(v->is_null().get(isNull)); // an error for anything else that starts with 'n'
        return Found::Null;
    }
    // Numbers beyond a double or 64 bits fail with NUMBER_ERROR, as in a parse of the whole document.
    static ondemand::number_type number(Value v) {
        ondemand::number n;
        check(v->get_number().get(n));
        consumeNumber(v);
        return n.get_number_type();
    }
    // simdjson 3.0.1's get_number() leaves the number where it is. A value left so is stepped over
    // without a look at what follows it: a colon after it ended its object and the whole body
    // without an error. So every value is taken.
    static void consumeNumber(Value v) {
        double d;
        check(v->get_double().get(d));
    }
    [[gnu::always_inline]] static std::string_view string(Value v) {
        // A text without escapes is its bytes in the body, taken as they are (see consumeNumber);
        // the others are unescaped into simdjson's string buffer.
        if (const auto plain = plainText(v->raw_json_token().data() + 1)) {
            check(v->get_raw_json_string().error());
            return *plain;
        }
        std::string_view s;
        check(v->get_string().get(s));
        return s;
    }
};

} // namespace

// capacity() also counts the room in front of the data, which removing from the front leaves.
bool hasRoomBehind(const QByteArray& body, qsizetype bytes) {
    QByteArray shared = body; // data_ptr() has no const form in Qt 6.4; a shallow copy sees the same memory
    return shared.data_ptr().freeSpaceAtEnd() >= bytes;
}

struct JobListReader::Parser {
    ondemand::parser parser;
    // The body with simdjson's padding behind it, for bodies without room of their own.
    std::unique_ptr<char[]> padded;
    std::size_t paddedCapacity = 0;
    qsizetype lastCount = 0; // jobs in the last list read

    // `data` copied, with the padding behind it.
    const char* withPadding(const char* data, std::size_t size) {
        const std::size_t needed = size + simdjson::SIMDJSON_PADDING;
        if (paddedCapacity < needed) {
            padded = std::make_unique_for_overwrite<char[]>(needed);
            paddedCapacity = needed;
        }
        std::memcpy(padded.get(), data, size);
        std::memset(padded.get() + size, 0, simdjson::SIMDJSON_PADDING);
        return padded.get();
    }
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

QArrayDataPointer<Job> allocateJobs(qsizetype capacity) {
    QArrayDataPointer<Job> jobs(QTypedArrayData<Job>::allocate(std::max<qsizetype>(capacity, 16)));
    Q_CHECK_PTR(jobs.data()); // throws std::bad_alloc, as QList's own allocations do
    return jobs;
}

// The jobs moved to room for `capacity`.
[[gnu::noinline]] void moveJobs(QArrayDataPointer<Job>& jobs, qsizetype capacity) {
    QArrayDataPointer<Job> moved = allocateJobs(capacity);
    for (Job& job : jobs) {
        new (moved.data() + moved.size) Job(std::move(job));
        ++moved.size;
    }
    jobs.swap(moved);
}

// A body whose root is no array: read to its end all the same, so that one that is not JSON is
// refused as that.
void skipDocument(ondemand::document& document, ondemand::json_type type) {
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object members;
        check(document.get_object().get(members));
        OnDemandAccess::forEachMember(members, 1, [](const MemberKey& key, OnDemandAccess::Value v) {
            key.checkEscapes();
            OnDemandAccess::skip(v);
        });
        break;
    }
    case ondemand::json_type::array:
        break;
    case ondemand::json_type::null:
        check(document.is_null().error());
        break;
    case ondemand::json_type::boolean:
        check(document.get_bool().error());
        break;
    case ondemand::json_type::number:
        check(document.get_number().error());
        break;
    case ondemand::json_type::string:
        check(document.get_string().error());
        break;
    }
}

// After the root value: nothing but white space.
void checkEnd(ondemand::document& document) {
    const char* behind = nullptr;
    if (document.current_location().get(behind) != simdjson::OUT_OF_BOUNDS) {
        fail(simdjson::TRAILING_CONTENT);
    }
}

} // namespace

JobList JobListReader::read(const QByteArray& body) {
    try {
        return readBySimdjson(body);
    } catch (const ParseFailure& failure) {
        if (failure.code == simdjson::NUMBER_ERROR || failure.code == simdjson::DEPTH_ERROR) {
            // Numbers beyond a double or 64 bits and nesting deeper than 1024 are JSON all the
            // same; the general reader takes them, so the list reads as Job::fromMap reads it.
            return readByFromMap(body);
        }
        throw std::runtime_error(std::string("job list: ") + simdjson::error_message(failure.code));
    }
}

JobList JobListReader::readBySimdjson(const QByteArray& body) {
    // A byte order mark may be ignored (RFC 8259), and every other reader of ours does.
    const qsizetype start = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto size = static_cast<std::size_t>(body.size() - start);
    // The parser reads a little past the end; a body with room to spare needs no padded copy.
    const char* data = hasRoomBehind(body, static_cast<qsizetype>(simdjson::SIMDJSON_PADDING))
                           ? body.constData() + start
                           : m_parser->withPadding(body.constData() + start, size);
    ondemand::document document;
    check(m_parser->parser.iterate(data, size, size + simdjson::SIMDJSON_PADDING).get(document));
    ondemand::json_type type;
    check(document.type().get(type));
    if (type != ondemand::json_type::array) {
        skipDocument(document, type);
        checkEnd(document);
        throw JsonKindError("job list", "an array");
    }
    ondemand::array list;
    check(document.get_array().get(list));
    // Each job is built where it stays, in the list's own memory: QList's emplaceBack
    // value-initializes, and GCC clears all of a job built that way, or built elsewhere and moved
    // there, before filling it (a tenth of the time of reading it). Room for as many as the last
    // list had: counting first would read the whole body once more.
    QArrayDataPointer<Job> jobs = allocateJobs(m_parser->lastCount);
    // A job that cannot be read fails the list, but only once the rest of the body is checked:
    // a body that is not JSON is refused as that.
    std::exception_ptr failed;
    OnDemandAccess::forEachElement(list, 1, [&](OnDemandAccess::Value element) {
        if (failed) {
            OnDemandAccess::skip(element);
            return;
        }
        if (jobs.size == jobs.constAllocatedCapacity()) {
            moveJobs(jobs, 2 * jobs.size);
        }
        Job* job = new (jobs.data() + jobs.size) Job; // default-initialized: nothing cleared
        // Counted at once, so that a job that throws half read is destroyed with the others.
        ++jobs.size;
        try {
            reading::readJob<OnDemandAccess>(element, *job);
        } catch (const JsonKindError&) {
            failed = std::current_exception();
        }
    });
    checkEnd(document);
    if (failed) {
        std::rethrow_exception(failed);
    }
    m_parser->lastCount = jobs.size;
    if (jobs.constAllocatedCapacity() > 2 * jobs.size + 16) {
        moveJobs(jobs, jobs.size); // a list much shorter than the last holds no room for the last
    }
    return JobList(std::move(jobs));
}

} // namespace quirevo
