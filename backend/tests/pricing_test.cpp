/*
 * Pins down the price of a print, the counting of page ranges and the checking of job options by
 * calling the functions directly, with no service running. Three tables of cases drive one
 * parameterised test apiece, and the row's name becomes the test's name. Two plain tests cover
 * what does not fit a table: the date on which the grey price changes, and the order of the JSON
 * keys. Prices are whole cents, and the expected values are written as sums so that the grey and
 * colour shares stay visible.
 */
#include <gtest/gtest.h>

#include "job_options.h"
#include "pricing.h"

namespace quirevo::backend {
namespace {

// Builds the time in the machine's own zone, so the date switch is tested at local midnight
// wherever the tests run.
std::time_t localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime work out whether summer time applies; a fixed 0 could shift a
    // date in summer by an hour, enough to cross the switch.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct PriceCase {
    const char* name;
    std::int64_t pages;
    // Coloured pages of the whole document, counted before any range is applied.
    std::int64_t colored;
    JobOptions options;
    std::int64_t expected;
};

// Sets just the options the price cases vary; the rest keep the defaults of JobOptions. An empty
// range selects the whole document.
JobOptions opts(bool color, std::int64_t copies, std::int64_t nup = 1, bool a3 = false, std::string range = {}) {
    JobOptions o;
    o.color = color;
    o.copies = copies;
    o.nup = nup;
    o.a3 = a3;
    o.range = std::move(range);
    return o;
}

class PriceTest : public testing::TestWithParam<PriceCase> {};

// The fixed date lies after the price switch, so a grey A4 page costs 10 and a coloured one 20 in
// these rows, whatever day the tests run.
TEST_P(PriceTest, ChargesTheClientsEstimate) {
    const auto& c = GetParam();
    EXPECT_EQ(printPrice(c.pages, c.colored, c.options, localTime(2024, 6, 1, 12, 0)), c.expected);
}

// With several pages per sheet the rows fit this reading: ten pages four up fill 3 sheets, and 3
// coloured pages could touch them all, so all cost 20. With 2 coloured pages the kinds are rounded
// up apart: 1 colour sheet and 8 / 4 = 2 grey ones, 40 in all. Two up, 3 coloured and 7 grey pages
// give 2 + 4 sheets. Range "1-2" caps 8 coloured pages at 2, while "1,4-7,10" selects 6 pages and
// keeps the 1 coloured page, 70 in all.
INSTANTIATE_TEST_SUITE_P(
    Estimates, PriceTest,
    testing::Values(PriceCase{"ColourOnTwoCopies", 10, 3, opts(true, 2), 7 * 10 * 2 + 3 * 2 * 20},
                    PriceCase{"ColourOffChargesEveryPageGrey", 10, 3, opts(false, 2), 200},
                    PriceCase{"A3DoublesGrey", 10, 3, opts(false, 2, 1, true), 400},
                    PriceCase{"A3Colour", 2, 1, opts(true, 1, 1, true), 20 + 40},
                    PriceCase{"FourUpEveryColourSheet", 10, 3, opts(true, 1, 4), 3 * 20},
                    PriceCase{"FourUpMixedSheets", 10, 2, opts(true, 1, 4), 20 + 2 * 10},
                    PriceCase{"FourUpShortGreyDocumentIsOneSheet", 3, 0, opts(true, 1, 4), 10},
                    PriceCase{"TwoUpOneColourSheet", 2, 1, opts(true, 1, 2), 20},
                    PriceCase{"TwoUpMixedSheets", 10, 3, opts(true, 1, 2), 2 * 20 + 4 * 10},
                    PriceCase{"RangeCapsColourPages", 10, 8, opts(true, 1, 1, false, "1-2"), 2 * 20},
                    PriceCase{"RangeKeepsDocumentColourCount", 10, 1, opts(true, 1, 1, false, "1,4-7,10"), 5 * 10 + 20},
                    PriceCase{"OpenRangeToTheEnd", 10, 0, opts(false, 1, 1, false, "5-"), 60},
                    PriceCase{"ThreeUpCountsEveryPage", 5, 0, opts(false, 1, 3), 50}),
    [](const auto& row) { return std::string(row.param.name); });

// Only grey follows the date: the three coloured pages cost 20 each on both sides, and A3 doubles
// the old 5 to 10.
TEST(PriceDateSwitch, GreyPagesCostFiveCentsBeforeAprilFirst2022) {
    const auto before = localTime(2022, 3, 31, 23, 59);
    const auto after = localTime(2022, 4, 1, 0, 1);
    EXPECT_EQ(printPrice(10, 3, opts(true, 1), before), 7 * 5 + 3 * 20);
    EXPECT_EQ(printPrice(10, 0, opts(false, 1, 1, true), before), 10 * 10);
    EXPECT_EQ(printPrice(10, 3, opts(true, 1), after), 7 * 10 + 3 * 20);
    // Midnight itself still has the old price; the new one applies only after it, so the
    // comparison must not become inclusive.
    EXPECT_EQ(blackAndWhiteBasePrice(localTime(2022, 4, 1, 0, 0)), 5);
}

struct RangeCase {
    const char* name;
    const char* range;
    std::int64_t pages;
    std::optional<std::int64_t> selected; // nullopt: refused
};

class PageRangeTest : public testing::TestWithParam<RangeCase> {};

// Compares optionals, so a refused range must give nullopt and not a count of 0.
TEST_P(PageRangeTest, CountsOrRefuses) {
    const auto& c = GetParam();
    EXPECT_EQ(selectedPageCount(c.range, c.pages), c.selected);
}

// "1,4-7,10" counts 1 + 4 + 1 = 6 pages and "5-" of ten counts 10 - 5 + 1 = 6. A range past the
// last page is refused, not clipped. The huge number does not fit into 64 bits and must be refused
// like any other bad input, without wrapping round or throwing.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PageRangeTest,
    testing::Values(RangeCase{"EmptyIsAll", "", 7, 7}, RangeCase{"Mixed", "1,4-7,10", 10, 6},
                    RangeCase{"OpenEnd", "5-", 10, 6}, RangeCase{"SinglePage", "3", 3, 1},
                    RangeCase{"LastPageOnly", "10-10", 10, 1}, RangeCase{"PastTheEnd", "9-11", 10, std::nullopt},
                    RangeCase{"PageZero", "0", 10, std::nullopt}, RangeCase{"Backwards", "7-3", 10, std::nullopt},
                    RangeCase{"Exclusion", "2,!3", 10, std::nullopt}, RangeCase{"Letters", "x,3", 10, std::nullopt},
                    RangeCase{"MissingLowerBound", "-3", 10, std::nullopt},
                    RangeCase{"EmptyPart", "1,,3", 10, std::nullopt}, RangeCase{"Blank", "1, 3", 10, std::nullopt},
                    RangeCase{"DoubleSpan", "1-3-5", 10, std::nullopt},
                    RangeCase{"HugeNumber", "99999999999999999999", 10, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct OptionsCase {
    const char* name;
    // Must be well-formed JSON, since parse() throws otherwise and the test would fail before
    // reaching the check.
    const char* patch;
    bool accepted;
};

class OptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, ChecksTypesAndValues) {
    const auto& c = GetParam();
    const auto merged = JobOptions::merged(JobOptions{}, nlohmann::ordered_json::parse(c.patch));
    EXPECT_EQ(merged.has_value(), c.accepted);
}

// The refused objects carry a single bad value, so a failure points at one check. Numbers are not
// taken for booleans, nor text or fractions for whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsTest,
    testing::Values(
        OptionsCase{"EmptyObjectKeepsEverything", "{}", true},
        OptionsCase{"FullRecord",
                    R"({"color":true,"duplex":2,"copies":999,"collate":true,"a3":true,"range":"1-2",)"
                    R"("nup":4,"nuppageorder":3,"keep":true,"bypass":true,"displayname":"x"})",
                    true},
        OptionsCase{"CopiesAsText", R"({"copies":"2"})", false}, OptionsCase{"CopiesZero", R"({"copies":0})", false},
        OptionsCase{"CopiesAsFloat", R"({"copies":2.5})", false}, OptionsCase{"ColorAsNumber", R"({"color":1})", false},
        OptionsCase{"DuplexThree", R"({"duplex":3})", false}, OptionsCase{"NupThree", R"({"nup":3})", false},
        OptionsCase{"OrderFour", R"({"nuppageorder":4})", false},
        OptionsCase{"RangeNotParsing", R"({"range":"a-b"})", false},
        OptionsCase{"RangeAsNumber", R"({"range":5})", false}, OptionsCase{"NotAnObject", "[1]", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(JobOptionsJson, WritesEveryKeyInOrder) {
    // Kept in a variable because items() only refers to the object; called on a temporary, it
    // would leave the loop reading a destroyed one.
    const auto keys = JobOptions{}.toJson();
    std::vector<std::string> names;
    for (const auto& [key, value] : keys.items()) {
        names.push_back(key);
    }
    // Comparing the whole list catches a missing, an added and a moved key alike.
    EXPECT_EQ(names, (std::vector<std::string>{"color", "duplex", "copies", "collate", "a3", "range", "nup",
                                               "nuppageorder", "keep", "bypass", "displayname"}));
}

} // namespace
} // namespace quirevo::backend
