// The job list is read by simdjson in the program and by Job::fromMap everywhere else; both must
// agree on every body: both refuse it, or both read the same jobs.
#include <optional>

#include "fuzz_bytes.h"
#include "models/job_list_reader.h"
#include "models/json_fields.h"

using namespace quirevo;

namespace {

std::optional<JobList> readBySimdjson(JobListReader& reader, const QByteArray& body) {
    try {
        return reader.read(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<JobList> readByFromMap(const QByteArray& body) {
    try {
        const nlohmann::json list = json::parse(body);
        if (!list.is_array()) {
            return std::nullopt;
        }
        JobList jobs;
        for (const nlohmann::json& element : list) {
            jobs.append(Job::fromMap(element));
        }
        return jobs;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool sameJobs(const JobList& a, const JobList& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].timestamp != b[i].timestamp || a[i].info != b[i].info ||
            a[i].options != b[i].options) {
            return false;
        }
    }
    return true;
}

bool agree(const std::optional<JobList>& a, const std::optional<JobList>& b) {
    return a.has_value() == b.has_value() && (!a || sameJobs(*a, *b));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static JobListReader reader; // kept between bodies, as the job list unit keeps it
    const QByteArray exact = fuzz::bytesOf(data, size);
    const std::optional<JobList> simd = readBySimdjson(reader, exact);
    const std::optional<JobList> fromMap = readByFromMap(exact);
    if (simd.has_value() != fromMap.has_value()) {
        fuzz::fail(simd ? "only the job list reader accepts the body" : "only Job::fromMap accepts the body");
    }
    if (simd && !sameJobs(*simd, *fromMap)) {
        fuzz::fail("the job list reader and Job::fromMap read different jobs");
    }
    // A body with room behind it is parsed in place instead of through a padded copy.
    QByteArray roomy;
    roomy.reserve(exact.size() + 256);
    roomy.append(exact);
    if (!agree(simd, readBySimdjson(reader, roomy))) {
        fuzz::fail("the job list reader reads a body differently in place");
    }
    return 0;
}
