#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "models/joboptions.h"

namespace quirevo {

struct InitJobs {
    QString token;
    QString toString() const; // the token masked
};

struct RefreshJobs {
    QString toString() const;
};

// The job meant is the one with `id`; without an id, the one at `index` of the list.
struct DeleteJob {
    std::optional<qint64> id;
    std::optional<int> index;
    QString toString() const;
};

struct DeleteAllJobs {
    QString toString() const;
};

struct PrintJob {
    QString deviceId; // the printer's five-digit device number
    std::optional<qint64> id;
    std::optional<int> index;
    std::optional<JobOptions> options; // carried along, not used
    QString toString() const;
};

struct CopyJob {
    qint64 id = 0;
    bool image = false; // the backend makes the duplicate as an image of the document
    QString toString() const;
};

struct UpdateOptions {
    JobOptions options;
    std::optional<qint64> id;
    std::optional<int> index;
    QString toString() const;
};

using JoblistEvent = std::variant<InitJobs, RefreshJobs, DeleteJob, DeleteAllJobs, PrintJob, CopyJob, UpdateOptions>;

QString toString(const JoblistEvent& event);

} // namespace quirevo
