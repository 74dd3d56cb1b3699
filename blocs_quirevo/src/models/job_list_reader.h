#pragma once

#include <QByteArray>
#include <memory>

#include "job.h"

namespace quirevo {

// Whether `body` has at least `bytes` of its own memory behind its data, which a parser may read
// past the end in place.
bool hasRoomBehind(const QByteArray& body, qsizetype bytes);

// Reads the backend's job list (a JSON array of job objects) by the rules of Job::fromMap.
// Keeps its parser's buffers between reads, so a unit that fetches every second allocates once.
class JobListReader {
public:
    JobListReader();
    ~JobListReader();
    JobListReader(const JobListReader&) = delete;
    JobListReader& operator=(const JobListReader&) = delete;

    // Throws std::runtime_error (or nlohmann::json::parse_error, for the few bodies read by the
    // general reader) when the body is not JSON or not valid UTF-8, and JsonKindError when it is
    // not an array of objects or a job's "id" or "timestamp" is damaged.
    JobList read(const QByteArray& body);

private:
    JobList readBySimdjson(const QByteArray& body);

    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

} // namespace quirevo
