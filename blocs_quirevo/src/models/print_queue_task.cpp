/*
 * Reads and writes a task without fields: fromMap() insists on an object but ignores its keys, and
 * both outputs are an empty object.
 */
#include "print_queue_task.h"

#include "json_access.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PrintQueueTask PrintQueueTask::fromMap(const nlohmann::json& map) {
    if (!map.is_object()) {
        throw JsonKindError("print queue task", "an object");
    }
    return {};
}

nlohmann::ordered_json PrintQueueTask::toMap() const {
    return nlohmann::ordered_json::object();
}

QString PrintQueueTask::toString() const {
    return u"{}"_s;
}

} // namespace quirevo
