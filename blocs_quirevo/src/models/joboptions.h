#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace quirevo {

// Inline: the namespace only carries the meta-object that names the members.
inline namespace nup_page_order_meta {
Q_NAMESPACE

// How the pages are placed on a sheet when more than one page goes on it; the number is the
// value of "nuppageorder".
enum class NupPageOrder { RIGHTTHENDOWN = 0, DOWNTHENRIGHT = 1, LEFTTHENDOWN = 2, DOWNTHENLEFT = 3 };
Q_ENUM_NS(NupPageOrder)

} // namespace nup_page_order_meta

// "NupPageOrder.RIGHTTHENDOWN"
QString toString(NupPageOrder order);

// The print settings of a job, and also the account's default options. A field is empty when
// its key was missing (or null) in the object it was read from.
struct JobOptions {
    std::optional<bool> color{};
    std::optional<int> duplex{}; // 0 off, 1 long edge, 2 short edge
    std::optional<int> copies{};
    std::optional<bool> collate{};
    std::optional<bool> a3{};
    std::optional<QString> range{}; // "" means all pages
    std::optional<int> nup{};       // pages per sheet: 1, 2 or 4
    std::optional<int> nuppageorder{};
    std::optional<bool> keep{};
    std::optional<bool> bypass{};
    std::optional<QString> displayname{};

    // The values of a record that the user has not edited yet.
    static JobOptions fresh();

    // Throws JsonKindError when a key holds a value of another kind than its field.
    static JobOptions fromMap(const nlohmann::json& map);
    // The JSON object in the backend's key order; empty fields are null.
    nlohmann::ordered_json toMap() const;
    // The UTF-8 JSON text of toMap(), as the backend bodies carry it.
    QByteArray toJsonBytes() const;
    QString toString() const;

    // nuppageorder as a member; nullopt when empty or not a member's number.
    std::optional<NupPageOrder> pageOrder() const;

    friend bool operator==(const JobOptions&, const JobOptions&) = default;
};

} // namespace quirevo
