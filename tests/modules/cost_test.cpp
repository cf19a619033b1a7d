/*
 * Tests the cost module and its sub-fields. render_cost shows total_cost_usd multiplied by a
 * conversion rate, with a currency symbol, styled by thresholds. Each [vexel.cost.*] sub-field
 * shows one raw figure, durations through duration_text, and reads only its own table.
 */
#include "modules/cost.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "modules/registry.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

// The removed-line count is negative to show that signs pass through.
const char* const k_sample_cost = R"({"cost": {"total_cost_usd": 0.0042, "total_duration_ms": 18500,
    "total_api_duration_ms": 3200, "total_lines_added": 47, "total_lines_removed": -3}})";

// Under a second the text is in ms. Up to a minute only whole seconds show, then minutes and
// seconds, then hours, minutes and seconds with zero parts kept. 3723000 ms is 3723 s, shown as
// 1h2m3s. Hours grow without a larger unit, and UINT64_MAX ms prints without overflow.
TEST(DurationText, TruncatesToTheLargestUnits) {
  struct Case {
    std::uint64_t ms;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, "0ms"},
      {999, "999ms"},
      {1000, "1s"},
      {3200, "3s"},
      {18500, "18s"},
      {59999, "59s"},
      {60000, "1m0s"},
      {65000, "1m5s"},
      {3599999, "59m59s"},
      {3600000, "1h0m0s"},
      {3723000, "1h2m3s"},
      {360000000, "100h0m0s"},
      {UINT64_MAX, "5124095576030h25m51s"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.ms), c.expected) << c.ms;
}

TEST(CostModule, ConvertsAndStylesTheAmount) {
  struct Case {
    std::string_view table;
    double usd;
    std::string_view expected;
  };
  // Amounts print with two decimals after conversion: 10 at rate 0.92 gives €9.20, and 0.0042
  // gives $0.00. The default currency symbol is $. A custom symbol comes before the amount inside
  // the style.
  const Case cases[] = {
      {"", 0.0042, "$0.00"},
      {"", 1.5, "$1.50"},
      {"currency_symbol = '€'\nconversion_rate = 0.92", 10, "€9.20"},
      {"symbol = 'cost '\nstyle = 'blue'", 1, "\x1b[34mcost $1.00\x1b[0m"},
      // Thresholds compare the converted amount and include the threshold itself.
      {"conversion_rate = 2.0\nwarn_threshold = 10\nwarn_style = 'yellow'", 5, "\x1b[33m$10.00\x1b[0m"},
      {"conversion_rate = 2.0\nwarn_threshold = 10\nwarn_style = 'yellow'", 4.99, "$9.98"},
      // A critical level without its style falls through to the warn style.
      {"warn_threshold = 5\nwarn_style = 'yellow'\ncritical_threshold = 10", 12, "\x1b[33m$12.00\x1b[0m"},
      {"warn_threshold = 5\nwarn_style = 'yellow'\ncritical_threshold = 10\ncritical_style = 'red'", 10,
       "\x1b[31m$10.00\x1b[0m"},
      // The currency symbol is part of the value: a format without $value drops it.
      {"symbol = 'C '\nformat = '$symbol[$value]($style)'\nstyle = 'bold'", 2, "C \x1b[1m$2.00\x1b[0m"},
      {"format = '$symbol'", 2, ""},
  };
  for (const auto& c : cases) {
    VexelConfig table = config("[vexel.cost]\n" + std::string(c.table));
    // std::to_string writes six decimals, so 0.0042 reaches the JSON as 0.004200.
    Context context = session(R"({"cost": {"total_cost_usd": )" + std::to_string(c.usd) + "}}");
    auto rendered = render_cost(context, table);
    // An empty expectation stands for no output at all.
    if (c.expected.empty()) {
      EXPECT_EQ(rendered, std::nullopt) << c.table;
    } else {
      EXPECT_EQ(rendered, c.expected) << c.table;
    }
  }
  // The same amount as the first case, written exactly rather than through to_string.
  EXPECT_EQ(render_cost(session(R"({"cost": {"total_cost_usd": 0.0042}})"), {}), "$0.00");
}

// Sub-fields ignore the parent's style, symbol and format, and show the same bare figure with or
// without [vexel.cost]. The cost shows at full precision (0.0042), and the *_ms and unsuffixed
// duration names give the same text.
TEST(CostModule, SubfieldsUseOnlyTheirOwnTables) {
  Context context = session(k_sample_cost);
  VexelConfig parent_only = config("[vexel.cost]\nstyle = 'red'\nsymbol = 'S '\nformat = '<$value>'");
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {"vexel.cost.total_cost_usd", "0.0042"},  {"vexel.cost.total_duration_ms", "18s"},
      {"vexel.cost.total_duration", "18s"},     {"vexel.cost.total_api_duration_ms", "3s"},
      {"vexel.cost.total_api_duration", "3s"},  {"vexel.cost.total_lines_added", "47"},
      {"vexel.cost.total_lines_removed", "-3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_native_module(c.name, context, {}), c.expected) << c.name;
    EXPECT_EQ(render_native_module(c.name, context, parent_only), c.expected) << c.name;
  }

  // A sub-field's thresholds compare its number: milliseconds for durations.
  VexelConfig durations = config(
      "[vexel.cost.total_duration]\nwarn_threshold = 18500\nwarn_style = 'yellow'\n"
      "[vexel.cost.total_lines_removed]\ncritical_threshold = 0\ncritical_style = 'red'\ninvert_threshold = true\n");
  // The threshold 18500 is compared in milliseconds, so 18500 ms reaches it and turns yellow
  // though it shows as 18s.
  EXPECT_EQ(render_cost_total_duration(context, durations), "\x1b[33m18s\x1b[0m");
  // The api duration has no table of its own, so it stays plain.
  EXPECT_EQ(render_cost_total_api_duration(context, durations), "3s");
  // With the threshold inverted, -3 is at or below 0, so the critical red applies.
  EXPECT_EQ(render_cost_total_lines_removed(context, durations), "\x1b[31m-3\x1b[0m");
}

// A sub-field's disabled = false turns it back on under a disabled cost. A sub-field table without
// a disabled key stays off, like fields with no table. Disabling a sub-field leaves render_cost
// itself untouched, and nothing is logged.
TEST(CostModule, ASubfieldTableCanKeepItsFieldOnUnderADisabledCost) {
  log::Capture capture;
  Context context = session(k_sample_cost);
  VexelConfig disabled = config(
      "[vexel.cost]\ndisabled = true\n[vexel.cost.total_lines_added]\ndisabled = false\n"
      "[vexel.cost.total_lines_removed]\nstyle = 'red'\n");
  EXPECT_EQ(render_cost(context, disabled), std::nullopt);
  EXPECT_EQ(render_cost_total_lines_added(context, disabled), "47");
  EXPECT_EQ(render_cost_total_lines_removed(context, disabled), std::nullopt);
  EXPECT_EQ(render_cost_total_duration(context, disabled), std::nullopt);

  VexelConfig sub_disabled = config("[vexel.cost.total_cost_usd]\ndisabled = true");
  EXPECT_EQ(render_cost_total_cost_usd(context, sub_disabled), std::nullopt);
  EXPECT_EQ(render_cost(context, sub_disabled), "$0.00");
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
