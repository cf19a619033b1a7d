/*
 * Tests render_context_bar, which turns context_window.used_percentage into a bar of width cells
 * followed by a rounded percent, styled by thresholds. Each case builds a Context from JSON with
 * session and a config from a TOML table. log::Capture checks what gets logged.
 */
#include "modules/context_bar.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

// Builds the expected bar: filled copies of fill, then empty copies of blank. The defaults match
// the bar's output with no table set.
std::string cells(int filled, int empty, std::string_view fill = "█", std::string_view blank = "░") {
  std::string bar;
  for (int i = 0; i < filled; ++i) bar += fill;
  for (int i = 0; i < empty; ++i) bar += blank;
  return bar;
}

// The percentage is raw JSON number text, so negative and fractional values reach the module as
// typed.
Context used(std::string_view percentage) {
  return session(R"({"context_window": {"used_percentage": )" + std::string(percentage) + "}}");
}

TEST(ContextBar, FillsTruncatedCellsButAtLeastOneOnceUseStarts) {
  struct Case {
    std::string_view percentage;
    std::string_view table;
    std::string expected;
  };
  const Case cases[] = {
      {"6.0", "", cells(1, 9) + " 6%"},
      {"0.4", "", cells(1, 9) + " 0%"},
      {"19.9", "", cells(1, 9) + " 20%"},
      {"20", "", cells(2, 8) + " 20%"},
      {"85.0", "", cells(8, 2) + " 85%"},
      {"99", "", cells(9, 1) + " 99%"},
      {"0", "", cells(0, 10) + " 0%"},
      {"-5", "", cells(0, 10) + " -5%"},
      {"6.5", "", cells(1, 9) + " 6%"},
      {"7.5", "", cells(1, 9) + " 8%"},
      {"100", "width = 20", cells(20, 0) + " 100%"},
      {"150", "width = 20", cells(20, 0) + " 150%"},
      {"50", "width = 0", " 50%"},
      {"50", "width = 4\nfilled_char = '##'\nempty_char = ''", "#### 50%"},
      {"25", "width = 4\nfilled_char = '='\nempty_char = '-'", "=--- 25%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_context_bar(used(c.percentage), config("[vexel.context_bar]\n" + std::string(c.table))),
              c.expected)
        << c.percentage << " " << c.table;
  }
}

TEST(ContextBar, AHugeWidthIsHeldToWhatTheBarCanHoldWithAWarning) {
  struct Case {
    std::string table;
    std::string expected;
    std::string_view warning;  // empty: none
  };
  // A 30000-byte cell text used to reach the byte limit with only a few cells.
  const std::string wide(30000, 'w');
  // Width is capped at 1000 cells, silently at exactly 1000 and with a warning above, even at the
  // 32-bit maximum. At width 4, two filled cells of 3 bytes and two 30000-byte empty cells would
  // exceed 65536 bytes, so only 2 cells are drawn. At width 2 the text is 30003 bytes, which fits
  // with no warning.
  const Case cases[] = {
      {"width = 1000", cells(500, 500) + " 50%", ""},
      {"width = 1001", cells(500, 500) + " 50%",
       "vexel.context_bar: width 1001 is more than the bar can hold (at most 1000 cells and 65536 bytes of cell "
       "text); drawing 1000 cells"},
      {"width = 4294967295", cells(500, 500) + " 50%",
       "vexel.context_bar: width 4294967295 is more than the bar can hold (at most 1000 cells and 65536 bytes of "
       "cell text); drawing 1000 cells"},
      {"width = 2\nempty_char = '" + wide + "'", "\xE2\x96\x88" + wide + " 50%", ""},
      {"width = 4\nempty_char = '" + wide + "'", "\xE2\x96\x88" + wide + " 50%",
       "vexel.context_bar: width 4 is more than the bar can hold (at most 1000 cells and 65536 bytes of cell "
       "text); drawing 2 cells"},
  };
  for (const auto& c : cases) {
    log::Capture capture;
    EXPECT_EQ(render_context_bar(used("50"), config("[vexel.context_bar]\n" + c.table)), c.expected)
        << c.table.substr(0, 20);
    // Only warnings are compared, and the Capture made for this case holds none from other cases.
    auto warnings = capture.messages(log::Level::warn);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], c.warning);
      EXPECT_EQ(capture.events()[0].target, "vexel::modules::context_bar");
    }
  }
}

// Each threshold includes its own value: 50 gives the warn style and 80 the critical style. Below
// both, the base style applies.
TEST(ContextBar, StylesByThresholdOrAsEmpty) {
  VexelConfig styled = config(R"(
[vexel.context_bar]
style = "green"
empty_style = "dimmed"
warn_threshold = 50
warn_style = "yellow"
critical_threshold = 80
critical_style = "red"
)");
  struct Case {
    std::string_view context;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"context_window": {"used_percentage": 10}})", "\x1b[32m" + cells(1, 9) + " 10%\x1b[0m"},
      {R"({"context_window": {"used_percentage": 50}})", "\x1b[33m" + cells(5, 5) + " 50%\x1b[0m"},
      {R"({"context_window": {"used_percentage": 80}})", "\x1b[31m" + cells(8, 2) + " 80%\x1b[0m"},
      // An unknown percentage is drawn as empty, whatever the other styles say.
      {R"({"context_window": {}})", "\x1b[2m" + cells(0, 10) + " 0%\x1b[0m"},
      {R"({})", "\x1b[2m" + cells(0, 10) + " 0%\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_context_bar(session(c.context), styled), c.expected) << c.context;
  // With no table at all, an unknown percentage still draws the empty bar, unstyled.
  EXPECT_EQ(render_context_bar(session("{}"), {}), cells(0, 10) + " 0%");
}

// The default format leaves the symbol out, so it shows only when a custom format names $symbol. A
// format that renders empty, or a disabled table, gives no output.
TEST(ContextBar, FormatGetsTheSymbolOnlyThere) {
  Context context = used("42");
  EXPECT_EQ(render_context_bar(context, config("[vexel.context_bar]\nsymbol = 'ctx '\nwidth = 2")), "█░ 42%");
  EXPECT_EQ(render_context_bar(
                context, config("[vexel.context_bar]\nsymbol = 'ctx '\nwidth = 2\nformat = '$symbol[$value]($style)'")),
            "ctx █░ 42%");
  EXPECT_EQ(render_context_bar(context, config("[vexel.context_bar]\nformat = '$symbol'")), std::nullopt);
  EXPECT_EQ(render_context_bar(context, config("[vexel.context_bar]\ndisabled = true")), std::nullopt);
}

// A session with no window logs nothing. A window lacking used_percentage logs one debug event,
// not a warning.
TEST(ContextBar, OnlyAWindowWithoutPercentageIsReported) {
  log::Capture capture;
  render_context_bar(session("{}"), {});
  EXPECT_TRUE(capture.events().empty());
  render_context_bar(session(R"({"context_window": {"context_window_size": 200000}})"), {});
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::debug);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::context_bar");
  EXPECT_EQ(capture.events()[0].message,
            "vexel.context_bar: context_window present but used_percentage absent; rendering empty bar");
}

}  // namespace
}  // namespace vexel
