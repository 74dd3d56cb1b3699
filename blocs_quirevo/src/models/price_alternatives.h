#pragma once

#include <QDateTime>
#include <QList>

#include "job.h"

namespace quirevo {

// The same job with one print option changed, where that makes it cheaper.
struct PriceAlternative {
    enum class Kind { BlackWhite, TwoSided, TwoPerSheet, FourPerSheet };

    Kind kind;
    JobOptions options; // the job's options with the one change
    qint64 price = 0;   // cents
    qint64 saving = 0;  // cents less than with the job's options

    friend bool operator==(const PriceAlternative&, const PriceAlternative&) = default;
};

// In the order of Kind: black and white, two-sided, 2 and 4 pages per sheet; each only where it
// differs from the job's options and the price model makes it cheaper at `now`.
QList<PriceAlternative> cheaperAlternatives(const Job& job, const QDateTime& now);

// What printing the job in black and white would save at `now`; 0 when nothing.
qint64 blackWhiteSaving(const Job& job, const QDateTime& now);

} // namespace quirevo
