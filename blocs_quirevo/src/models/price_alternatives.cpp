/*
 * Finds single print options that would lower a job's price. cheaperAlternatives() applies each
 * change to its own copy of the job, prices it at the same `now` as the job itself and keeps it if
 * cheaper; blackWhiteSaving() picks one result from that list.
 */
#include "price_alternatives.h"

#include <functional>
#include <utility>

namespace quirevo {

namespace {

using Change = std::function<bool(JobOptions&)>; // false: the job has this option already

// std::exchange() sets the new value and returns the old one, so the test sees what the job had.
// An unset option counts as its default: no duplex is taken as 0, so TwoSided applies, while
// duplex 2 is two-sided already and gives false.
const std::pair<PriceAlternative::Kind, Change> kChanges[] = {
    {PriceAlternative::Kind::BlackWhite, [](JobOptions& o) { return std::exchange(o.color, false).value_or(false); }},
    {PriceAlternative::Kind::TwoSided, [](JobOptions& o) { return std::exchange(o.duplex, 1).value_or(0) == 0; }},
    {PriceAlternative::Kind::TwoPerSheet, [](JobOptions& o) { return std::exchange(o.nup, 2).value_or(1) != 2; }},
    {PriceAlternative::Kind::FourPerSheet, [](JobOptions& o) { return std::exchange(o.nup, 4).value_or(1) != 4; }},
};

} // namespace

QList<PriceAlternative> cheaperAlternatives(const Job& job, const QDateTime& now) {
    QList<PriceAlternative> cheaper;
    const qint64 price = job.priceEstimation(now);
    for (const auto& [kind, change] : kChanges) {
        Job changed = job;
        changed.options = job.options.value_or(JobOptions::fresh());
        if (!change(*changed.options)) {
            continue;
        }
        const qint64 alternative = changed.priceEstimation(now);
        if (alternative < price) {
            cheaper.append(PriceAlternative{kind, *changed.options, alternative, price - alternative});
        }
    }
    return cheaper;
}

qint64 blackWhiteSaving(const Job& job, const QDateTime& now) {
    for (const PriceAlternative& alternative : cheaperAlternatives(job, now)) {
        if (alternative.kind == PriceAlternative::Kind::BlackWhite) {
            return alternative.saving;
        }
    }
    return 0;
}

} // namespace quirevo
