#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "upload/upload_events.h"

namespace quirevo {

// What a spooled PDF is uploaded with: its name and job options, from the options file beside
// it or the defaults. Absent values are not sent.
struct SpoolOptions {
    std::optional<QString> filename;
    UploadOptions options;

    // "document_" and the local time; black and white, simplex, one copy, A4.
    static SpoolOptions defaults(const QDateTime& now);
    // An options file's JSON object: "filename" (text), "color" and "a3" (true/false), "duplex"
    // and "copies" (whole numbers); null counts as absent, other keys are ignored. nullopt for
    // anything else: the file is damaged.
    static std::optional<SpoolOptions> parse(const QByteArray& json);
};

// The local time in ISO-8601 form with milliseconds, as names of taken-in documents carry it.
QString isoLocalTime(const QDateTime& now);

} // namespace quirevo
