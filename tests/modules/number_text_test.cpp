/*
 * Pins down how numbers become text: fixed_decimals rounds the exact binary value to a given count
 * of decimals with ties to even, and no_decimals rounds to a whole number half-to-even, keeping a
 * negative sign even on zero and spelling out NaN and infinity.
 */
#include "modules/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vexel {
namespace {

TEST(NumberText, FixedDecimalsRoundTheExactValueTiesToEven) {
  struct Case {
    double value;
    int decimals;
    std::string_view expected;
  };
  const Case cases[] = {
      {0.0042, 2, "0.00"},
      {0.0042, 4, "0.0042"},
      {1.5, 2, "1.50"},
      {-1.5, 2, "-1.50"},
      {9.2, 2, "9.20"},
      {0.1 + 0.2, 4, "0.3000"},
      {1e22, 2, "10000000000000000000000.00"},
      // Exact ties go to the even digit.
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      // Not ties: 0.005 is stored slightly above 0.005, 1.005 slightly below 1.005.
      {0.005, 2, "0.01"},
      {1.005, 2, "1.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_decimals(c.value, c.decimals), c.expected) << c.value;
}

TEST(NumberText, NoDecimalsRoundsHalfToEvenAndKeepsTheSign) {
  struct Case {
    double value;
    std::string_view expected;
  };
  // -0.4 rounds to zero but keeps its sign as -0, and NaN prints as NaN whatever its sign bit.
  const Case cases[] = {
      {6.0, "6"},          {6.5, "6"},   {7.5, "8"},   {6.49, "6"}, {99.5, "100"},         {150.0, "150"},
      {-3.0, "-3"},        {-2.5, "-2"}, {-0.4, "-0"}, {0.0, "0"},  {std::nan(""), "NaN"}, {-std::nan(""), "NaN"},
      {-HUGE_VAL, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(no_decimals(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace vexel
