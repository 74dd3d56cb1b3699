/*
 * Checks which cheaper ways of printing a job are offered, with their price and saving. A table
 * row holds what is known of the document, a function that changes fresh options and the expected
 * offers as text; jobOf builds the job from the first two, and describe puts the answer into the
 * same text form. Each offer is then applied to a copy of the job and priced again. A separate
 * test covers the saving from dropping colour alone.
 */
#include <QStringList>
#include <functional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "models/price_alternatives.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

// One fixed moment goes into each price call, so a job and its alternatives are priced for the
// same time.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::LocalTime);

struct AlternativesCase {
    const char* name;
    std::optional<JobInfo> info;
    std::function<void(JobOptions&)> options;
    QString expected; // "kind price/saving", comma-separated, in the order shown
};

QString describe(const QList<PriceAlternative>& alternatives) {
    // Indexed by the numeric value of the kind, so the names must stay in the order of the enum
    // and a new kind needs its name here.
    static const char* const kinds[] = {"bw", "duplex", "2up", "4up"};
    QStringList parts;
    for (const PriceAlternative& a : alternatives) {
        parts.append(u"%1 %2/%3"_s.arg(QLatin1StringView(kinds[static_cast<int>(a.kind)])).arg(a.price).arg(a.saving));
    }
    return parts.join(u", ");
}

Job jobOf(const AlternativesCase& c) {
    Job job;
    job.info = c.info;
    job.options = JobOptions::fresh();
    // Needs the options set above, since it writes through the optional. An empty std::function
    // would throw here, so a row without changes passes an empty lambda.
    c.options(*job.options);
    return job;
}

class PriceAlternatives : public ::testing::TestWithParam<AlternativesCase> {};

TEST_P(PriceAlternatives, AreTheCheaperOnesWithTheirPriceAndSaving) {
    const Job job = jobOf(GetParam());
    const QList<PriceAlternative> alternatives = cheaperAlternatives(job, kNow);
    // With 10 pages, 3 of them coloured, colour costs 3 x 20 + 7 x 10 = 130. Two-up leaves 5
    // sides, 3 x 20 + 2 x 10 = 80, so it saves 50.
    EXPECT_EQ(describe(alternatives), GetParam().expected);
    for (const PriceAlternative& a : alternatives) {
        // The options shown are the ones priced: applying one gives the price it names.
        Job applied = job;
        applied.options = a.options;
        EXPECT_EQ(applied.priceEstimation(kNow), a.price);
        EXPECT_EQ(job.priceEstimation(kNow) - a.price, a.saving);
    }
}

// Black and white 10 cents a page, colour 20, A3 twice that; two-sided costs as much as one-sided.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceAlternatives,
    ::testing::Values(AlternativesCase{"ColourPagesInColour", JobInfo{.pagecount = 10, .colored = 3},
                                       [](JobOptions& o) { o.color = true; }, u"bw 100/30, 2up 80/50, 4up 60/70"_s},
                      AlternativesCase{"ColourOnWithoutColourPages", JobInfo{.pagecount = 10, .colored = 0},
                                       [](JobOptions& o) { o.color = true; }, u"2up 50/50, 4up 30/70"_s},
                      AlternativesCase{"A3TwoCopies", JobInfo{.pagecount = 10, .colored = 3},
                                       [](JobOptions& o) {
                                           // 10 pages x 20 x 2 copies is 400; four-up needs 3
                                           // sides, 3 x 20 x 2 = 120, and saves 280.
                                           o.a3 = true;
                                           o.copies = 2;
                                       },
                                       u"2up 200/200, 4up 120/280"_s},
                      AlternativesCase{"RangeOfTwoPages", JobInfo{.pagecount = 10, .colored = 0},
                                       [](JobOptions& o) { o.range = u"1-2"_s; }, u"2up 10/10, 4up 10/10"_s},
                      AlternativesCase{"ThreeCopiesAllColour", JobInfo{.pagecount = 4, .colored = 4},
                                       [](JobOptions& o) {
                                           o.color = true;
                                           o.copies = 3;
                                       },
                                       u"bw 120/120, 2up 120/120, 4up 60/180"_s},
                      AlternativesCase{"FourUpAlreadyTwoUpDearer", JobInfo{.pagecount = 10, .colored = 0},
                                       [](JobOptions& o) { o.nup = 4; }, QString()},
                      AlternativesCase{"OnePage", JobInfo{.pagecount = 1, .colored = 0}, [](JobOptions&) {}, QString()},
                      AlternativesCase{"NothingKnownOfTheDocument", std::nullopt, [](JobOptions& o) { o.color = true; },
                                       QString()}),
    test::CaseName());

TEST(BlackWhiteSaving, IsWhatDroppingColourSaves) {
    Job job;
    job.info = JobInfo{.pagecount = 10, .colored = 3};
    job.options = JobOptions::fresh();
    EXPECT_EQ(blackWhiteSaving(job, kNow), 0);
    job.options->color = true;
    job.options->copies = 2;
    // One copy costs 130 in colour and 100 without, so two copies save 2 x 30.
    EXPECT_EQ(blackWhiteSaving(job, kNow), 60);
}

} // namespace
} // namespace quirevo
