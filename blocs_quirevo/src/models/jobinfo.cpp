/*
 * Converts document facts between JSON and JobInfo: fromMap() admits only an object and leaves the
 * fields to the shared reader, while toString() is the text of toMap().
 */
#include "jobinfo.h"

#include "common/json_text.h"
#include "job_reading.h"

namespace quirevo {

JobInfo JobInfo::fromMap(const nlohmann::json& map) {
    if (!map.is_object()) {
        throw JsonKindError("info", "an object");
    }
    return reading::jobInfo<NlohmannAccess>(&map);
}

nlohmann::ordered_json JobInfo::toMap() const {
    // The ordered type keeps the keys in the sequence written here.
    return nlohmann::ordered_json{
        {"filename", jsonOrNull(filename)}, {"title", jsonOrNull(title)}, {"pagecount", jsonOrNull(pagecount)},
        {"colored", jsonOrNull(colored)},   {"a3", jsonOrNull(a3)},       {"landscape", jsonOrNull(landscape)},
    };
}

QString JobInfo::toString() const {
    return jsonText(toMap());
}

} // namespace quirevo
