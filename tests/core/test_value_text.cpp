/*
 * Checks ValueText. It gives at most fifteen significant digits with trailing zeros dropped and
 * shows negative zero as 0. It switches to exponent form, with at least two exponent digits, at
 * 1E+15 and above and below 0.0001. It names the infinities and NaN, and can use a chosen decimal
 * separator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoder/value_text.h"

namespace orva {
namespace {

struct TextCase {
  double value;
  const char* text;
};

// gtest prints a failing parameter through this, so the report shows the expected text instead of
// the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.text;
}

class ValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, FormatsWithFifteenSignificantDigits) {
  EXPECT_EQ(ValueText(GetParam().value), GetParam().text);
}

// 999999999999999.9 rounds up at the fifteenth digit and so takes exponent form as 1E+15.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueTextTest,
    ::testing::Values(
        TextCase{0, "0"}, TextCase{-0.0, "0"}, TextCase{33.3, "33.3"}, TextCase{-4, "-4"},
        TextCase{0.5, "0.5"}, TextCase{1.0 / 3, "0.333333333333333"},
        TextCase{2.0 / 3, "0.666666666666667"}, TextCase{0.7000000000000001, "0.7"},
        TextCase{13.850000000000001, "13.85"}, TextCase{0.0001, "0.0001"},
        TextCase{123456789012345, "123456789012345"}, TextCase{-0.0196 * 200 + 1, "-2.92"},
        TextCase{200, "200"}, TextCase{1e14, "100000000000000"}, TextCase{0.00012345, "0.00012345"},
        TextCase{1e15, "1E+15"}, TextCase{999999999999999.9, "1E+15"},
        TextCase{1234567890123456, "1.23456789012346E+15"}, TextCase{0.00001, "1E-05"},
        TextCase{-1.5e-7, "-1.5E-07"}, TextCase{1e300, "1E+300"}, TextCase{1e-300, "1E-300"},
        TextCase{std::numeric_limits<double>::infinity(), "Infinity"},
        TextCase{-std::numeric_limits<double>::infinity(), "-Infinity"},
        TextCase{std::nan(""), "NaN"}));

TEST(ValueText, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(ValueText(33.3, ','), "33,3");
  EXPECT_EQ(ValueText(-0.96, ','), "-0,96");
  EXPECT_EQ(ValueText(1.5e-7, ','), "1,5E-07");
  EXPECT_EQ(ValueText(12, ','), "12");
}

}  // namespace
}  // namespace orva
