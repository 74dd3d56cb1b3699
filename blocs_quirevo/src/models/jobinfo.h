#pragma once

#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace quirevo {

// What the backend found out about a job's document; the client never changes it.
struct JobInfo {
    std::optional<QString> filename{};
    std::optional<QString> title{};
    std::optional<int> pagecount{};
    std::optional<int> colored{}; // pages that contain colour
    std::optional<bool> a3{};
    std::optional<bool> landscape{};

    // Throws JsonKindError when a key holds a value of another kind than its field.
    static JobInfo fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    QString toString() const;

    friend bool operator==(const JobInfo&, const JobInfo&) = default;
};

} // namespace quirevo
