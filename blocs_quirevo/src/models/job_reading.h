#pragma once

// The rules of reading jobs, written once for every JSON library that has an access struct
// (see json_access.h).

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

// `map` must be an object.
template <typename A>
JobOptions jobOptions(typename A::Value map) {
    JobOptions o;
    A::forEach(map, [&o](std::string_view key, typename A::Value v) {
        if (key == "color") {
            o.color = boolean<A>(v, key);
        } else if (key == "duplex") {
            o.duplex = integer<A>(v, key);
        } else if (key == "copies") {
            o.copies = integer<A>(v, key);
        } else if (key == "collate") {
            o.collate = boolean<A>(v, key);
        } else if (key == "a3") {
            o.a3 = boolean<A>(v, key);
        } else if (key == "range") {
            o.range = text<A>(v, key);
        } else if (key == "nup") {
            o.nup = integer<A>(v, key);
        } else if (key == "nuppageorder") {
            o.nuppageorder = integer<A>(v, key);
        } else if (key == "keep") {
            o.keep = boolean<A>(v, key);
        } else if (key == "bypass") {
            o.bypass = boolean<A>(v, key);
        } else if (key == "displayname") {
            o.displayname = text<A>(v, key);
        }
    });
    return o;
}

// `map` must be an object.
template <typename A>
JobInfo jobInfo(typename A::Value map) {
    JobInfo info;
    A::forEach(map, [&info](std::string_view key, typename A::Value v) {
        if (key == "filename") {
            info.filename = text<A>(v, key);
        } else if (key == "title") {
            info.title = text<A>(v, key);
        } else if (key == "pagecount") {
            info.pagecount = integer<A>(v, key);
        } else if (key == "colored") {
            info.colored = integer<A>(v, key);
        } else if (key == "a3") {
            info.a3 = boolean<A>(v, key);
        } else if (key == "landscape") {
            info.landscape = boolean<A>(v, key);
        }
    });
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
