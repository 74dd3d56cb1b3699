#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace quirevo {

// An entry of a printer's queue. The backend never sends the client any, so it carries nothing.
struct PrintQueueTask {
    static PrintQueueTask fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    QString toString() const;
};

using PrintQueueTaskList = QList<PrintQueueTask>;

} // namespace quirevo
