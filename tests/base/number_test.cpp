/*
 * Checks how texts become numbers and how a double is brought into the range of a long. The three
 * functions treat excess differently: parse_number and clamp_to_long stop at the nearest limit,
 * while parse_integer gives no value.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <limits>
#include <optional>

#include "base/text.h"

namespace orvo::text {
namespace {

// A decimal needs at least one digit, so .5 and 5. are numbers but a lone point is not. An
// exponent needs digits too. Words such as nan and inf, and hexadecimal forms, are refused even
// though strtod would take them.
TEST(ParseNumber, OnlyFiniteDecimalTextsAreNumbers) {
  const struct {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"10", 10.0},
      {" 2.5 ", 2.5},
      {"-3", -3.0},
      {"+4", 4.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E+2", 100.0},
      {"25e-1", 2.5},
      {"1e300", 1e300},
      {"1e400", DBL_MAX},  // beyond a double: as far as it goes
      {"-1e400", -DBL_MAX},
      {"1e-400", 0.0},
      {"1e99999999999999999999", DBL_MAX},
      {"1e9223372036854775807", DBL_MAX},  // the exponent at the end of its range
      {"0.01e-9223372036854775808", 0.0},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.number) << '"' << c.text << '"';
}

// One past LLONG_MAX gives no value rather than a cut one, and a second sign is refused.
TEST(ParseInteger, OneSignAndDigits) {
  const struct {
    const char* text;
    std::optional<long long> number;
  } cases[] = {
      {"12", 12},
      {" -7 ", -7},
      {"+4", 4},
      {"+-5", {}},
      {"-+5", {}},
      {"+", {}},
      {"", {}},
      {"1.5", {}},
      {"9223372036854775807", LLONG_MAX},
      {"0x10", {}},
      {"9223372036854775808", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer(c.text), c.number) << '"' << c.text << '"';
}

// The fraction is dropped toward zero, so -2.9 gives -2. LONG_MAX of a 64-bit long has no exact
// double and rounds up to 2^63, so the limits must be tested before the conversion: converting
// 2^63 to long is undefined.
TEST(ClampToLong, CutsTowardZeroAndHoldsTheRange) {
  const struct {
    double value;
    long lo, hi;
    long expected;
  } cases[] = {
      {2.9, LONG_MIN, LONG_MAX, 2},
      {-2.9, LONG_MIN, LONG_MAX, -2},
      {1e300, LONG_MIN, LONG_MAX, LONG_MAX},
      {-1e300, LONG_MIN, LONG_MAX, LONG_MIN},
      {9223372036854775808.0, LONG_MIN, LONG_MAX, LONG_MAX},  // 2^63, one past the range
      {-9223372036854775808.0, LONG_MIN, LONG_MAX, LONG_MIN},
      {DBL_MAX, 0, 100, 100},
      {-5, 0, 100, 0},
      {50.5, 0, 100, 50},
      {std::numeric_limits<double>::quiet_NaN(), 3, 9, 3},  // not a number: the low end
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_to_long(c.value, c.lo, c.hi), c.expected) << c.value;
  // Without bounds the limits are those of long itself.
  EXPECT_EQ(clamp_to_long(1e300), LONG_MAX);
}

}  // namespace
}  // namespace orvo::text
