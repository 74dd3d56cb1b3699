/*
 * Converts upload queue tasks between JSON and records. parseDispatcherTasks passes each array
 * element to fromMap, so one bad element throws and no partial list is returned. toMap writes only
 * the two backend fields, while toString also shows the client's own state.
 */
#include "dispatcher_task.h"

#include "common/json_text.h"
#include "common/text_form.h"
#include "job_reading.h"
#include "json_access.h"
#include "json_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

DispatcherTask DispatcherTask::fromMap(const nlohmann::json& map) {
    if (!map.is_object()) {
        throw JsonKindError("task", "an object");
    }
    DispatcherTask task;
    // Other keys are skipped; a missing key, like a null value, leaves its field absent.
    // isUploading and localId keep their defaults, false and -1.
    NlohmannAccess::forEach(&map, [&task](std::string_view key, NlohmannAccess::Value v) {
        if (key == "filename") {
            task.filename = reading::text<NlohmannAccess>(v, key);
        } else if (key == "uid") {
            task.uid = reading::text<NlohmannAccess>(v, key);
        }
    });
    return task;
}

nlohmann::ordered_json DispatcherTask::toMap() const {
    return nlohmann::ordered_json{{"filename", jsonOrNull(filename)}, {"uid", jsonOrNull(uid)}};
}

QString DispatcherTask::toString() const {
    // The record holds no progress, so that entry is a constant null.
    return TextMap()
        .text(u"filename", filename)
        .flag(u"isUploading", isUploading)
        .text(u"uid", uid)
        .number(u"local_id", localId)
        .null(u"progress")
        .toString();
}

DispatcherTaskList parseDispatcherTasks(const QByteArray& body) {
    const nlohmann::json queue = json::parse(body);
    if (!queue.is_array()) {
        throw JsonKindError("upload queue", "an array");
    }
    DispatcherTaskList tasks;
    tasks.reserve(static_cast<qsizetype>(queue.size()));
    for (const auto& element : queue) {
        tasks.append(DispatcherTask::fromMap(element));
    }
    return tasks;
}

} // namespace quirevo
