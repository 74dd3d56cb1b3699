#pragma once

#include <QString>
#include <variant>

#include "models/job.h"

namespace quirevo {

struct InitPreviews {
    QString token;
    QString toString() const; // the token masked
};

struct GetPreview {
    Job job;
    // {job: <the job's map with its estimation at `now`>}
    QString toString(const QDateTime& now) const;
};

using PreviewEvent = std::variant<InitPreviews, GetPreview>;

QString toString(const PreviewEvent& event, const QDateTime& now);

} // namespace quirevo
