#pragma once

#include <QString>
#include <optional>

#include "joboptions.h"

namespace quirevo {

// The logged-in account.
struct User {
    QString name;
    QString email;
    qint64 id = 0;
    qint64 card = 0;
    qint64 pin = 0;
    qint64 credit = 0; // cents
    qint64 tokens = 0;
    qint64 tokenId = 0;
    std::optional<JobOptions> options; // the default job options, once fetched

    // Throws JsonShapeError when a key is missing or of another kind.
    static User fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    // The PIN is masked.
    QString toString() const;
};

} // namespace quirevo
