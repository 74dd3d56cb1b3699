#pragma once

#include <QList>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace quirevo {

// One document in the upload queue: the backend's task, or an upload of the client's own.
struct DispatcherTask {
    std::optional<QString> filename{};
    std::optional<QString> uid{}; // absent in an own task until the backend accepted it
    bool isUploading = false;
    int localId = -1; // number of an own upload; -1 for tasks read from the backend

    // Reads "filename" and "uid"; throws JsonKindError when either is there but not a text.
    static DispatcherTask fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    // {filename, isUploading, uid, local_id, progress}
    QString toString() const;
};

using DispatcherTaskList = QList<DispatcherTask>;

// Reads the backend's upload queue, a JSON array of task objects.
DispatcherTaskList parseDispatcherTasks(const QByteArray& body);

} // namespace quirevo
