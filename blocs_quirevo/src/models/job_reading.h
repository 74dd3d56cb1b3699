#pragma once

// The rules of reading jobs, written once for every JSON library that has an access struct
// (see json_access.h).

#include <array>
#include <cstdio>

#include "job.h"
#include "json_access.h"

namespace quirevo::reading {

template <typename A>
std::optional<bool> boolean(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isBool(v)) {
        throw JsonKindError(key, "a boolean");
    }
    return A::toBool(v);
}

// Integers that do not fit an int count as damaged like any other wrong value.
template <typename A>
std::optional<int> integer(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isInteger(v)) {
        throw JsonKindError(key, "an integer");
    }
    const std::optional<qint64> n = A::toInteger(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        throw JsonKindError(key, "an integer of 32 bits");
    }
    return static_cast<int>(*n);
}

template <typename A>
std::optional<QString> text(typename A::Value v, std::string_view key) {
    if (A::isNull(v)) {
        return std::nullopt;
    }
    if (!A::isText(v)) {
        throw JsonKindError(key, "a text");
    }
    return A::toText(v);
}

// The values of `keys` in the object `map`. A key that repeats counts with its last value, as
// nlohmann::json keeps it, so that every JSON library reads a record alike.
template <typename A, std::size_t N>
std::array<std::optional<typename A::Value>, N> lastMembers(typename A::Value map,
                                                            const std::array<std::string_view, N>& keys) {
    std::array<std::optional<typename A::Value>, N> found;
    A::forEach(map, [&](std::string_view key, typename A::Value v) {
        for (std::size_t i = 0; i < N; ++i) {
            if (key == keys[i]) {
                found[i] = v;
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
    JobOptions o;
    o.color = v[0] ? boolean<A>(*v[0], keys[0]) : std::nullopt;
    o.duplex = v[1] ? integer<A>(*v[1], keys[1]) : std::nullopt;
    o.copies = v[2] ? integer<A>(*v[2], keys[2]) : std::nullopt;
    o.collate = v[3] ? boolean<A>(*v[3], keys[3]) : std::nullopt;
    o.a3 = v[4] ? boolean<A>(*v[4], keys[4]) : std::nullopt;
    o.range = v[5] ? text<A>(*v[5], keys[5]) : std::nullopt;
    o.nup = v[6] ? integer<A>(*v[6], keys[6]) : std::nullopt;
    o.nuppageorder = v[7] ? integer<A>(*v[7], keys[7]) : std::nullopt;
    o.keep = v[8] ? boolean<A>(*v[8], keys[8]) : std::nullopt;
    o.bypass = v[9] ? boolean<A>(*v[9], keys[9]) : std::nullopt;
    o.displayname = v[10] ? text<A>(*v[10], keys[10]) : std::nullopt;
    return o;
}

// `map` must be an object.
template <typename A>
JobInfo jobInfo(typename A::Value map) {
    static constexpr std::array<std::string_view, 6> keys{"filename", "title", "pagecount",
                                                          "colored",  "a3",    "landscape"};
    const auto v = lastMembers<A>(map, keys);
    JobInfo info;
    info.filename = v[0] ? text<A>(*v[0], keys[0]) : std::nullopt;
    info.title = v[1] ? text<A>(*v[1], keys[1]) : std::nullopt;
    info.pagecount = v[2] ? integer<A>(*v[2], keys[2]) : std::nullopt;
    info.colored = v[3] ? integer<A>(*v[3], keys[3]) : std::nullopt;
    info.a3 = v[4] ? boolean<A>(*v[4], keys[4]) : std::nullopt;
    info.landscape = v[5] ? boolean<A>(*v[5], keys[5]) : std::nullopt;
    return info;
}

inline void reportDamaged(const char* line) {
    std::puts(line); // the console, not the log
}

template <typename A>
Job job(typename A::Value map) {
    if (!A::isObject(map)) {
        throw JsonKindError("job", "an object");
    }
    Job job;
    std::optional<typename A::Value> options;
    std::optional<typename A::Value> info;
    std::optional<typename A::Value> id;
    std::optional<typename A::Value> timestamp;
    A::forEach(map, [&](std::string_view key, typename A::Value v) {
        if (key == "options") {
            options = v;
        } else if (key == "info") {
            info = v;
        } else if (key == "id") {
            id = v;
        } else if (key == "timestamp") {
            timestamp = v;
        }
    });
    try {
        if (!options || !A::isObject(*options)) {
            throw JsonKindError("options", "an object");
        }
        job.options = jobOptions<A>(*options);
    } catch (const JsonKindError&) {
        reportDamaged("Job: Job-Options map is damaged or incomplete");
    }
    try {
        if (!info || !A::isObject(*info)) {
            throw JsonKindError("info", "an object");
        }
        job.info = jobInfo<A>(*info);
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
    return job;
}

} // namespace quirevo::reading
