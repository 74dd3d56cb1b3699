#include <gtest/gtest.h>

#include "decimal_number.h"
#include "http_util.h"

namespace quirevo::backend::test {
namespace {

struct DecimalCase {
    const char* name;
    std::string_view text;
    std::int64_t limit;
    std::optional<std::int64_t> value;
};

class DecimalNumberTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalNumberTest, ReadsDigitsUpToTheLimit) {
    EXPECT_EQ(parseDecimal(GetParam().text, GetParam().limit), GetParam().value);
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalNumberTest,
    testing::Values(
        DecimalCase{"Digits", "4711", 9999, 4711}, DecimalCase{"Zero", "0", 9999, 0},
        DecimalCase{"LeadingZeros", "007", 9999, 7}, DecimalCase{"AtTheLimit", "9999", 9999, 9999},
        DecimalCase{"OverTheLimit", "10000", 9999, std::nullopt}, DecimalCase{"LimitZero", "1", 0, std::nullopt},
        DecimalCase{"Int64Max", "9223372036854775807", kMax, kMax},
        DecimalCase{"OverInt64", "9223372036854775808", kMax, std::nullopt},
        DecimalCase{"OverUint64", "18446744073709551616", kMax, std::nullopt},
        DecimalCase{"Empty", "", 9999, std::nullopt}, DecimalCase{"LeadingPlus", "+5", 9999, std::nullopt},
        DecimalCase{"LeadingMinus", "-5", 9999, std::nullopt}, DecimalCase{"MinusZero", "-0", 9999, std::nullopt},
        DecimalCase{"LeadingBlank", " 5", 9999, std::nullopt}, DecimalCase{"TrailingBlank", "5 ", 9999, std::nullopt},
        DecimalCase{"TrailingLetter", "5a", 9999, std::nullopt}, DecimalCase{"Hexadecimal", "0x1f", 9999, std::nullopt},
        DecimalCase{"Fraction", "1.5", 9999, std::nullopt}, DecimalCase{"Exponent", "1e3", 9999, std::nullopt},
        DecimalCase{"NulInside",
                    std::string_view("1\0"
                                     "2",
                                     3),
                    9999, std::nullopt},
        DecimalCase{"ArabicIndicDigit", "\xd9\xa1", 9999, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// The ids the service reads end at 18 digits.
TEST(IdTest, EndsAtEighteenDigits) {
    EXPECT_EQ(parseId("999999999999999999"), 999'999'999'999'999'999);
    EXPECT_EQ(parseId("1000000000000000000"), std::nullopt);
}

} // namespace
} // namespace quirevo::backend::test
