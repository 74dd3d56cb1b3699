#pragma once

// The rules of reading jobs, written once for every JSON library that has an access struct
// (see json_access.h).

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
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

template <typename A>
[[gnu::always_inline]] inline std::optional<bool> boolean(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isBool(v)) {
        wrongKind(key, "a boolean");
    }
    return A::toBool(v);
}

// Integers that do not fit an int count as damaged like any other wrong value.
template <typename A>
[[gnu::always_inline]] inline std::optional<int> integer(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isInteger(v)) {
        wrongKind(key, "an integer");
    }
    const std::optional<qint64> n = A::toInteger(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        wrongKind(key, "an integer of 32 bits");
    }
    return static_cast<int>(*n);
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
[[gnu::always_inline]] inline std::optional<QString> text(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isText(v)) {
        wrongKind(key, "a text");
    }
    return std::optional<QString>(std::in_place, InPlace{[v] { return A::toText(v); }});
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

// The last value of each of N keys in an object. Filled without setting all N values first,
// which for a list of thousands of records costs more than reading them.
template <typename Value, std::size_t N>
class Members {
    static_assert(N <= 32 && std::is_trivially_copyable_v<Value>);

public:
    bool has(std::size_t i) const { return (m_present >> i) & 1u; }
    Value operator[](std::size_t i) const {
        return *std::launder(reinterpret_cast<const Value*>(m_storage + i * sizeof(Value)));
    }
    void set(std::size_t i, Value v) {
        new (m_storage + i * sizeof(Value)) Value(v);
        m_present |= 1u << i;
    }

private:
    std::uint32_t m_present = 0;
    alignas(Value) unsigned char m_storage[N * sizeof(Value)];
};

// The values of `keys` in the object `map`. A key that repeats counts with its last value, as
// nlohmann::json keeps it, so that every JSON library reads a record alike.
template <typename A, std::size_t N>
Members<typename A::Value, N> lastMembers(typename A::Value map, const std::array<std::string_view, N>& keys) {
    Members<typename A::Value, N> found;
    // The service sends the keys in the order of `keys`: trying the one after the last found
    // first makes most members a single comparison. Any other order finds them all the same.
    std::size_t next = 0;
    A::forEach(map, [&](std::string_view key, typename A::Value v) {
        if (next < N && sameKey(key, keys[next])) {
            found.set(next++, v);
            return;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (sameKey(key, keys[i])) {
                found.set(i, v);
                next = i + 1;
                break;
            }
        }
    });
    return found;
}

// `map` must be an object.
template <typename A>
JobOptions jobOptions(typename A::Value map) {
    static constexpr std::array<std::string_view, 11> keys{
        "color", "duplex", "copies", "collate", "a3", "range", "nup", "nuppageorder", "keep", "bypass", "displayname"};
    const auto v = lastMembers<A>(map, keys);
    // Built in one go, in the order of the fields: a record set empty first and then filled
    // costs a clearing of its memory, thousands of times for a list.
    return JobOptions{
        .color = v.has(0) ? boolean<A>(v[0], keys[0]) : std::nullopt,
        .duplex = v.has(1) ? integer<A>(v[1], keys[1]) : std::nullopt,
        .copies = v.has(2) ? integer<A>(v[2], keys[2]) : std::nullopt,
        .collate = v.has(3) ? boolean<A>(v[3], keys[3]) : std::nullopt,
        .a3 = v.has(4) ? boolean<A>(v[4], keys[4]) : std::nullopt,
        .range = v.has(5) ? text<A>(v[5], keys[5]) : std::nullopt,
        .nup = v.has(6) ? integer<A>(v[6], keys[6]) : std::nullopt,
        .nuppageorder = v.has(7) ? integer<A>(v[7], keys[7]) : std::nullopt,
        .keep = v.has(8) ? boolean<A>(v[8], keys[8]) : std::nullopt,
        .bypass = v.has(9) ? boolean<A>(v[9], keys[9]) : std::nullopt,
        .displayname = v.has(10) ? text<A>(v[10], keys[10]) : std::nullopt,
    };
}

// `map` must be an object.
template <typename A>
JobInfo jobInfo(typename A::Value map) {
    static constexpr std::array<std::string_view, 6> keys{"filename", "title", "pagecount",
                                                          "colored",  "a3",    "landscape"};
    const auto v = lastMembers<A>(map, keys);
    return JobInfo{
        .filename = v.has(0) ? text<A>(v[0], keys[0]) : std::nullopt,
        .title = v.has(1) ? text<A>(v[1], keys[1]) : std::nullopt,
        .pagecount = v.has(2) ? integer<A>(v[2], keys[2]) : std::nullopt,
        .colored = v.has(3) ? integer<A>(v[3], keys[3]) : std::nullopt,
        .a3 = v.has(4) ? boolean<A>(v[4], keys[4]) : std::nullopt,
        .landscape = v.has(5) ? boolean<A>(v[5], keys[5]) : std::nullopt,
    };
}

inline void reportDamaged(const char* line) {
    std::puts(line); // the console, not the log
}

// Reads `map` into `job`, which must be as default-initialized: a list builds each job where it
// stays, as a job moved there costs as much as reading its members.
template <typename A>
void readJob(typename A::Value map, Job& job) {
    if (!A::isObject(map)) {
        throw JsonKindError("job", "an object");
    }
    std::optional<typename A::Value> options;
    std::optional<typename A::Value> info;
    std::optional<typename A::Value> id;
    std::optional<typename A::Value> timestamp;
    A::forEach(map, [&](std::string_view key, typename A::Value v) {
        if (sameKey(key, "options")) {
            options = v;
        } else if (sameKey(key, "info")) {
            info = v;
        } else if (sameKey(key, "id")) {
            id = v;
        } else if (sameKey(key, "timestamp")) {
            timestamp = v;
        }
    });
    try {
        if (!options || !A::isObject(*options)) {
            throw JsonKindError("options", "an object");
        }
        job.options.emplace(InPlace{[&] { return jobOptions<A>(*options); }}); // left empty if it throws
    } catch (const JsonKindError&) {
        reportDamaged("Job: Job-Options map is damaged or incomplete");
    }
    try {
        if (!info || !A::isObject(*info)) {
            throw JsonKindError("info", "an object");
        }
        job.info.emplace(InPlace{[&] { return jobInfo<A>(*info); }});
    } catch (const JsonKindError&) {
        reportDamaged("Job: Job-Info map is damaged or incomplete");
    }
    const auto integerOf = [](const std::optional<typename A::Value>& v, std::string_view key) {
        std::optional<qint64> n;
        if (v && A::isInteger(*v)) {
            n = A::toInteger(*v);
        }
        if (!n) {
            throw JsonKindError(key, "an integer");
        }
        return *n;
    };
    job.id = integerOf(id, "id");
    job.timestamp = integerOf(timestamp, "timestamp");
}

template <typename A>
Job job(typename A::Value map) {
    Job read;
    readJob<A>(map, read);
    return read;
}

} // namespace quirevo::reading
