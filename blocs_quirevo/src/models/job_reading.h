#pragma once

// The rules of reading jobs, written once for every JSON library that has an access struct
// (see json_access.h). Each value is read once, in the order of the document, so that a reader
// that parses while it reads (simdjson's On-Demand) can follow them.

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "job.h"
#include "json_access.h"

namespace quirevo::reading {

// Out of line, so that the readers below stay small enough to be inlined: returned through
// memory, their optionals stalled the processor on every field of a list of thousands.
[[noreturn, gnu::noinline, gnu::cold]] inline void wrongKind(std::string_view key, std::string_view expected) {
    throw JsonKindError(key, expected);
}

// The field readers below leave `slot` empty for a null and for a damaged value, and return what
// the value should have been when it is damaged, nullptr otherwise.

template <typename A>
[[gnu::always_inline]] inline const char* readBoolean(typename A::Value v, std::optional<bool>& slot) {
    bool b;
    switch (A::boolean(v, b)) {
    case Found::Good:
        slot = b;
        return nullptr;
    case Found::Null:
        slot.reset();
        return nullptr;
    default:
        slot.reset();
        return "a boolean";
    }
}

// Integers that do not fit an int count as damaged like any other wrong value.
template <typename A>
[[gnu::always_inline]] inline const char* readInteger(typename A::Value v, std::optional<int>& slot) {
    qint64 n;
    switch (A::integer(v, n)) {
    case Found::Good:
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            slot.reset();
            return "an integer of 32 bits";
        }
        slot = static_cast<int>(n);
        return nullptr;
    case Found::Null:
        slot.reset();
        return nullptr;
    case Found::TooLarge:
        slot.reset();
        return "an integer of 32 bits";
    default:
        slot.reset();
        return "an integer";
    }
}

// Converts to what `make` returns, so that emplace(InPlace{make}) builds the value where it stays:
// a record returned and then moved is read back whole from the parts just written, which stalls
// the processor on every text of a list of thousands.
template <typename F>
struct InPlace {
    F make;
    operator std::invoke_result_t<const F&>() const { return make(); }
};
template <typename F>
InPlace(F) -> InPlace<F>; // clang before 17 deduces no aggregate's arguments

template <typename A>
[[gnu::always_inline]] inline const char* readText(typename A::Value v, std::optional<QString>& slot) {
    std::string_view s;
    switch (A::text(v, s)) {
    case Found::Good:
        slot.emplace(InPlace{[s] { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }});
        return nullptr;
    case Found::Null:
        slot.reset();
        return nullptr;
    default:
        slot.reset();
        return "a text";
    }
}

// Throws JsonKindError when `v` is damaged.
template <typename A>
std::optional<QString> text(typename A::Value v, std::string_view key) {
    std::optional<QString> read;
    if (const char* expected = readText<A>(v, read)) {
        wrongKind(key, expected);
    }
    return read;
}

// Keys are short: compared in place, a word at a time (the first and the last word overlap),
// without a call to memcmp for each of thousands of members.
inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    const auto word = [](const char* p, auto w) {
        std::memcpy(&w, p, sizeof(w));
        return w;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (word(a.data() + i, std::uint64_t()) != word(b.data() + i, std::uint64_t())) {
                return false;
            }
        }
        return word(a.data() + n - 8, std::uint64_t()) == word(b.data() + n - 8, std::uint64_t());
    }
    if (n >= 4) {
        return word(a.data(), std::uint32_t()) == word(b.data(), std::uint32_t()) &&
               word(a.data() + n - 4, std::uint32_t()) == word(b.data() + n - 4, std::uint32_t());
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Which of `keys` a key is. The service sends the keys in the order of `keys`: trying the one
// after the last found first makes most members a single comparison. Any other order finds them
// all the same. N when it is none of them.
template <typename Key, std::size_t N>
[[gnu::always_inline]] inline std::size_t keyIndex(const Key& key, const std::array<std::string_view, N>& keys,
                                                   std::size_t& next) {
    if (next < N && sameKey(key, keys[next])) {
        return next++;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (sameKey(key, keys[i])) {
            next = i + 1;
            return i;
        }
    }
    return N;
}

// The damaged fields of a record as it is read. A key that repeats counts with its last value, as
// nlohmann::json keeps it, so that every JSON library reads a record alike.
template <std::size_t N>
class Damage {
    static_assert(N <= 32);

public:
    void note(std::size_t i, const char* expected) {
        if (expected) {
            m_expected[i] = expected;
            m_damaged |= 1u << i;
        } else {
            m_damaged &= ~(1u << i);
        }
    }
    // Throws JsonKindError for the first damaged field in the order of `keys`.
    void throwIfAny(const std::array<std::string_view, N>& keys) const {
        if (m_damaged != 0) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m_damaged));
            wrongKind(keys[i], m_expected[i]);
        }
    }

private:
    std::uint32_t m_damaged = 0;
    std::array<const char*, N> m_expected; // set for the damaged ones only
};

// `map` must be an object. Its members are read in the order they come, each where it belongs:
// a reader can take them while it parses. Throws JsonKindError when a field is damaged.
template <typename A>
JobOptions jobOptions(typename A::Value map) {
    static constexpr std::array<std::string_view, 11> keys{
        "color", "duplex", "copies", "collate", "a3", "range", "nup", "nuppageorder", "keep", "bypass", "displayname"};
    JobOptions o;
    Damage<keys.size()> damage;
    std::size_t next = 0;
    A::forEach(map, [&](const typename A::Key& key, typename A::Value v) {
        const std::size_t i = keyIndex(key, keys, next);
        switch (i) {
        case 0:
            return damage.note(i, readBoolean<A>(v, o.color));
        case 1:
            return damage.note(i, readInteger<A>(v, o.duplex));
        case 2:
            return damage.note(i, readInteger<A>(v, o.copies));
        case 3:
            return damage.note(i, readBoolean<A>(v, o.collate));
        case 4:
            return damage.note(i, readBoolean<A>(v, o.a3));
        case 5:
            return damage.note(i, readText<A>(v, o.range));
        case 6:
            return damage.note(i, readInteger<A>(v, o.nup));
        case 7:
            return damage.note(i, readInteger<A>(v, o.nuppageorder));
        case 8:
            return damage.note(i, readBoolean<A>(v, o.keep));
        case 9:
            return damage.note(i, readBoolean<A>(v, o.bypass));
        case 10:
            return damage.note(i, readText<A>(v, o.displayname));
        default:
            return A::skip(v);
        }
    });
    damage.throwIfAny(keys);
    return o;
}

// `map` must be an object; read as jobOptions reads its own.
template <typename A>
JobInfo jobInfo(typename A::Value map) {
    static constexpr std::array<std::string_view, 6> keys{"filename", "title", "pagecount",
                                                          "colored",  "a3",    "landscape"};
    JobInfo info;
    Damage<keys.size()> damage;
    std::size_t next = 0;
    A::forEach(map, [&](const typename A::Key& key, typename A::Value v) {
        const std::size_t i = keyIndex(key, keys, next);
        switch (i) {
        case 0:
            return damage.note(i, readText<A>(v, info.filename));
        case 1:
            return damage.note(i, readText<A>(v, info.title));
        case 2:
            return damage.note(i, readInteger<A>(v, info.pagecount));
        case 3:
            return damage.note(i, readInteger<A>(v, info.colored));
        case 4:
            return damage.note(i, readBoolean<A>(v, info.a3));
        case 5:
            return damage.note(i, readBoolean<A>(v, info.landscape));
        default:
            return A::skip(v);
        }
    });
    damage.throwIfAny(keys);
    return info;
}

inline void reportDamaged(const char* line) {
    std::puts(line); // the console, not the log
}

// Reads an object into `part`, leaving it empty when the value is no object or damaged.
template <typename A, typename T, typename F>
bool readPart(std::optional<T>& part, typename A::Value v, F make) {
    part.reset();
    if (!A::isObject(v)) {
        A::skip(v);
        return false;
    }
    try {
        part.emplace(InPlace{make});
        return true;
    } catch (const JsonKindError&) {
        return false;
    }
}

// Reads `map` into `job`, which must be as default-initialized: a list builds each job where it
// stays, as a job moved there costs as much as reading its members. Every member is read (or
// skipped) in the order it comes; a key that repeats counts with its last value.
template <typename A>
void readJob(typename A::Value map, Job& job) {
    if (!A::isObject(map)) {
        A::skip(map);
        throw JsonKindError("job", "an object");
    }
    bool hasOptions = false;
    bool hasInfo = false;
    qint64 id = 0;
    qint64 timestamp = 0;
    bool hasId = false;
    bool hasTimestamp = false;
    static constexpr std::array<std::string_view, 4> keys{"id", "timestamp", "info", "options"};
    std::size_t next = 0;
    A::forEach(map, [&](const typename A::Key& key, typename A::Value v) {
        switch (keyIndex(key, keys, next)) {
        case 0:
            hasId = A::integer(v, id) == Found::Good;
            return;
        case 1:
            hasTimestamp = A::integer(v, timestamp) == Found::Good;
            return;
        case 2:
            hasInfo = readPart<A>(job.info, v, [v] { return jobInfo<A>(v); });
            return;
        case 3:
            hasOptions = readPart<A>(job.options, v, [v] { return jobOptions<A>(v); });
            return;
        default:
            A::skip(v);
        }
    });
    if (!hasOptions) {
        reportDamaged("Job: Job-Options map is damaged or incomplete");
    }
    if (!hasInfo) {
        reportDamaged("Job: Job-Info map is damaged or incomplete");
    }
    if (!hasId) {
        throw JsonKindError("id", "an integer");
    }
    if (!hasTimestamp) {
        throw JsonKindError("timestamp", "an integer");
    }
    job.id = id;
    job.timestamp = timestamp;
}

template <typename A>
Job job(typename A::Value map) {
    Job read;
    readJob<A>(map, read);
    return read;
}

} // namespace quirevo::reading
