#pragma once

#include <QDateTime>
#include <QList>
#include <optional>

#include <nlohmann/json.hpp>

#include "jobinfo.h"
#include "joboptions.h"

namespace quirevo {

// One print job of the account.
struct Job {
    qint64 id = 0;
    qint64 timestamp = 0;              // seconds since the Unix epoch
    std::optional<JobInfo> info;       // absent when the backend's "info" was damaged
    std::optional<JobOptions> options; // absent when the backend's "options" was damaged

    // A damaged "info" or "options" leaves that part absent and prints a line to standard output;
    // a missing or non-integer "id" or "timestamp" throws JsonKindError.
    static Job fromMap(const nlohmann::json& map);

    // The job's map with "estimation" (priceEstimation at `now`) last.
    nlohmann::ordered_json toMap(const QDateTime& now) const;
    QString toString(const QDateTime& now) const;

    // Pages that the options' range selects; the whole document when the range is empty.
    qint64 pageRangeCount() const;
    // Estimated price of printing the job with its options, in cents, at local time `now`.
    qint64 priceEstimation(const QDateTime& now) const;
};

using JobList = QList<Job>;

// Black-and-white pages cost 10 cents after this local time, 5 before.
QDateTime priceChangeTime();
// The price of a black-and-white A4 page in cents at `now`.
int blackWhiteBasePrice(const QDateTime& now);

// The page count of a range text such as "1,4-7,10" in a document of `pagecount` pages.
qint64 pageRangeCount(const QString& range, qint64 pagecount);

} // namespace quirevo
