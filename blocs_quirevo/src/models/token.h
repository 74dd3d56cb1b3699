#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "client_type.h"

namespace quirevo {

// A login token of the account, standing for one logged-in device or program.
struct Token {
    qint64 id = 0;
    QString userAgent;
    QString ip;
    QString location;
    QDateTime created; // local time
    QDateTime updated;
    ClientType clientType = ClientType::unknown;

    // Throws JsonShapeError when a key is missing or of another kind.
    static Token fromMap(const nlohmann::json& map);
    nlohmann::ordered_json toMap() const;
    QString toString() const;

    friend bool operator==(const Token&, const Token&) = default;
};

// Unix seconds as local date and time.
QDateTime dateFromUnixSeconds(qint64 seconds);

} // namespace quirevo
