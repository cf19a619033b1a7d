/*
 * Tests resolve_row_width and describe_row_width, which turn an optional configured width, a
 * margin and the COLUMNS text into a cell count plus the source it came from. A width is the
 * chosen number less the margin, never below zero. A configured number beats COLUMNS. COLUMNS must
 * be plain decimal digits from 1 to 10000, or it is reported as invalid and gives no width. With
 * the default margin of 3, COLUMNS "80" gives 77 cells.
 */
#include "render/row_width.hpp"

#include <gtest/gtest.h>

namespace vexel {
namespace {

using Source = RowWidth::Source;

TEST(RowWidth, ComesFromColumnsOnlyWhenItIsAWholeNumberInRange) {
  const struct {
    std::optional<std::string_view> columns;
    std::optional<std::size_t> cells;
    Source source;
  } cases[] = {
      {std::nullopt, std::nullopt, Source::columns_missing},
      {"80", 77, Source::columns},
      {"0080", 77, Source::columns},
      {"1", 0, Source::columns},  // narrower than the margin: no cells at all
      {"10000", 9997, Source::columns},
      {"10001", std::nullopt, Source::columns_invalid},
      {"99999999999999999999999", std::nullopt, Source::columns_invalid},
      {"0", std::nullopt, Source::columns_invalid},
      {"-80", std::nullopt, Source::columns_invalid},
      {"+80", std::nullopt, Source::columns_invalid},
      {" 80", std::nullopt, Source::columns_invalid},
      {"80.5", std::nullopt, Source::columns_invalid},
      {"wide", std::nullopt, Source::columns_invalid},
      {"", std::nullopt, Source::columns_invalid},
  };
  for (const auto& c : cases) {
    // No configured width is passed, so COLUMNS alone decides each case.
    RowWidth width = resolve_row_width(std::nullopt, k_default_margin, c.columns);
    EXPECT_EQ(width.cells, c.cells) << c.columns.value_or("(unset)");
    EXPECT_EQ(width.source, c.source) << c.columns.value_or("(unset)");
  }
}

TEST(RowWidth, AConfiguredNumberWinsAndLosesTheMarginToo) {
  // The configured 50 beats COLUMNS "200" but still loses the default margin: 50 - 3 = 47.
  RowWidth width = resolve_row_width(50, k_default_margin, "200");
  EXPECT_EQ(width.cells, 47u);
  EXPECT_EQ(width.source, Source::configured);
  EXPECT_EQ(resolve_row_width(50, 0, std::nullopt).cells, 50u);
  // An oversized configured width is capped at k_max_row_width before the margin comes off.
  EXPECT_EQ(resolve_row_width(1'000'000, 3, std::nullopt).cells, k_max_row_width - 3);
  // A negative configured width gives zero cells rather than wrapping around as unsigned.
  EXPECT_EQ(resolve_row_width(-5, 3, std::nullopt).cells, 0u);
}

TEST(RowWidth, DescribedForReports) {
  EXPECT_EQ(describe_row_width(resolve_row_width(std::nullopt, 3, "80")), "77 cells (COLUMNS 80 less a margin of 3)");
  EXPECT_EQ(describe_row_width(resolve_row_width(50, 0, "80")),
            "50 cells ([vexel.layout] width 50 less a margin of 0)");
  EXPECT_EQ(describe_row_width(resolve_row_width(std::nullopt, 3, std::nullopt)),
            "unknown (COLUMNS is not set): lines are not fitted");
  EXPECT_EQ(describe_row_width(resolve_row_width(std::nullopt, 3, "-1")),
            "unknown (COLUMNS is not a whole number from 1 to 10000): lines are not fitted");
}

}  // namespace
}  // namespace vexel
