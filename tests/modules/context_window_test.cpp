/*
 * Tests the context_window figures, each reachable by name through render_native_module or through
 * its own render function. Each figure reads one number from the session's context_window. Styles
 * and thresholds come from the figure's own table, falling back to the [vexel.context_window]
 * table. That parent table's disabled flag silences every figure.
 */
#include "modules/context_window.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "modules/registry.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

// The shared sample window. Its percentages are fractional, so rounding shows in the output.
const char* const k_window = R"({"context_window": {
    "total_input_tokens": 10482, "total_output_tokens": 1876, "context_window_size": 200000,
    "used_percentage": 6.5, "remaining_percentage": 93.5,
    "current_usage": {"input_tokens": 3200, "output_tokens": 480,
                      "cache_creation_input_tokens": 6800, "cache_read_input_tokens": 482}}})";

// Percentages print as whole numbers: 6.5 gives 6 and 93.5 gives 94. used_tokens adds the input,
// cache-creation and cache-read counts (3200 + 6800 + 482 = 10482, shown as 10k) and shows them
// with the percent and the window size.
TEST(ContextWindow, ShowsEachFigure) {
  Context context = session(k_window);
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {"vexel.context_window.used_percentage", "6"},
      {"vexel.context_window.remaining_percentage", "94"},
      {"vexel.context_window.size", "200000"},
      {"vexel.context_window.total_input_tokens", "10482"},
      {"vexel.context_window.total_output_tokens", "1876"},
      {"vexel.context_window.current_usage.input_tokens", "3200"},
      {"vexel.context_window.current_usage.output_tokens", "480"},
      {"vexel.context_window.current_usage.cache_creation_input_tokens", "6800"},
      {"vexel.context_window.current_usage.cache_read_input_tokens", "482"},
      {"vexel.context_window.used_tokens", "6%(10k/200k)"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_native_module(c.name, context, {}), c.expected) << c.name;
}

// Output tokens do not count, so 5000 of them give 0k. Thousands round half up: 500 gives 1k, 499
// gives 0k, and a 1500 size gives 2k. The percent comes from used_percentage and is 0 when absent.
// Two counts at the 64-bit maximum still show 18446744073709552k rather than a small wrapped
// value.
TEST(ContextWindow, UsedTokensRoundsThousandsHalfUp) {
  struct Case {
    std::string_view window;
    std::string_view expected;
  };
  // Each entry is the inside of a context_window object; the loop wraps it into a full session.
  const Case cases[] = {
      {R"("context_window_size": 200000, "current_usage": {"output_tokens": 5000})", "0%(0k/200k)"},
      {R"("context_window_size": 1499, "used_percentage": 33.3, "current_usage": {"input_tokens": 500})", "33%(1k/1k)"},
      {R"("context_window_size": 1500, "current_usage": {"input_tokens": 499, "cache_read_input_tokens": 0})",
       "0%(0k/2k)"},
      {R"("context_window_size": 18446744073709551615, "current_usage": {"input_tokens": 18446744073709551615,
          "cache_read_input_tokens": 18446744073709551615})",
       "0%(18446744073709552k/18446744073709552k)"},
  };
  for (const auto& c : cases) {
    Context context = session(R"({"context_window": {)" + std::string(c.window) + "}}");
    EXPECT_EQ(render_context_window_used_tokens(context, {}), c.expected) << c.window;
  }
}

TEST(ContextWindow, SubfieldTablesFallBackToTheWindowTable) {
  Context context = session(k_window);
  VexelConfig parent = config(R"(
[vexel.context_window]
style = "blue"
warn_threshold = 80
warn_style = "yellow"
[vexel.context_window.used_percentage]
style = "green"
[vexel.context_window.remaining_percentage]
invert_threshold = true
warn_threshold = 95
warn_style = "purple"
[vexel.context_window.total_input_tokens]
invert_threshold = true
warn_threshold = 20000
)");
  // The parent's threshold is compared with each figure's own number: the raw size here.
  EXPECT_EQ(render_context_window_size(context, parent), "\x1b[33m200000\x1b[0m");
  // The figure's own table sets green, replacing the parent's blue.
  EXPECT_EQ(render_context_window_used_percentage(context, parent), "\x1b[32m6\x1b[0m");
  // used_tokens has no table of its own, so it takes the parent's blue.
  EXPECT_EQ(render_context_window_used_tokens(context, parent), "\x1b[34m6%(10k/200k)\x1b[0m");
  // Inverted figures compare downwards with their own levels and styles only.
  EXPECT_EQ(render_context_window_remaining_percentage(context, parent), "\x1b[35m94\x1b[0m");
  // 10482 is under its own inverted threshold of 20000. Its table has no warn_style and the
  // parent's yellow is not borrowed, so only the parent's base blue applies.
  EXPECT_EQ(render_context_window_total_input_tokens(context, parent), "\x1b[34m10482\x1b[0m");
}

// A figure's own disabled = false does not re-enable it under a disabled parent, unlike cost's
// sub-fields. Disabling one figure affects only that figure, a figure with no data gives nothing,
// and no case logs anything.
TEST(ContextWindow, ADisabledWindowTableSilencesEveryFigure) {
  log::Capture capture;
  Context context = session(k_window);
  VexelConfig disabled =
      config("[vexel.context_window]\ndisabled = true\n[vexel.context_window.size]\ndisabled = false\n");
  // Walks every registered name under the window's prefix, so a figure added to the registry is
  // covered too.
  for (std::string_view name : NATIVE_MODULE_NAMES) {
    if (name.starts_with("vexel.context_window.")) {
      EXPECT_EQ(render_native_module(name, context, disabled), std::nullopt) << name;
    }
  }
  VexelConfig one_off = config("[vexel.context_window.size]\ndisabled = true\n");
  EXPECT_EQ(render_context_window_size(session("{}"), one_off), std::nullopt);
  EXPECT_EQ(render_context_window_total_input_tokens(context, one_off), "10482");
  EXPECT_TRUE(capture.events().empty());
}

// Only a true flag shows the marker; false or absent gives nothing. Both $value and the default
// symbol are the marker, and a symbol set in the parent table replaces the output. A format that
// renders empty, or a disabled table, gives nothing, and no case logs anything.
TEST(ContextWindow, Exceeds200kShowsAMarkerOnlyWhenFlagged) {
  log::Capture capture;
  Context over = session(R"({"exceeds_200k_tokens": true})");
  EXPECT_EQ(render_context_window_exceeds_200k(over, {}), ">200k");
  EXPECT_EQ(render_context_window_exceeds_200k(session(R"({"exceeds_200k_tokens": false})"), {}), std::nullopt);
  EXPECT_EQ(render_context_window_exceeds_200k(session("{}"), {}), std::nullopt);
  EXPECT_EQ(render_context_window_exceeds_200k(over, config("[vexel.context_window]\nsymbol = 'BIG'\nstyle = 'red'")),
            "\x1b[31mBIG\x1b[0m");
  EXPECT_EQ(render_context_window_exceeds_200k(over, config("[vexel.context_window]\nformat = '<$value|$symbol>'")),
            "<>200k|>200k>");
  EXPECT_EQ(render_context_window_exceeds_200k(over, config("[vexel.context_window]\nformat = '$nothing'")),
            std::nullopt);
  EXPECT_EQ(render_context_window_exceeds_200k(over, config("[vexel.context_window]\ndisabled = true")), std::nullopt);
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
