#include "commands/explain_layout.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace vexel {
namespace {

using Lines = std::vector<std::string>;

const std::string k_rule = [] {
  std::string rule;
  for (int i = 0; i < 62; ++i) rule += "─";
  return rule;
}();

TEST(ExplainLayout, ShowsTheWidthItsSourceAndWhatEachLineWouldLose) {
  Context session = test::session(R"({"model": {"display_name": "Sonnet"}, "cost": {"total_cost_usd": 1.2847},
                                      "effort": {"level": "high"}})");
  VexelConfig config;
  config.lines = Lines{"$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.effort", "$vexel.model", "$vexel.agent"};
  EXPECT_EQ(explain_layout_section(session, config, "12"),
            (Lines{"", "─── Layout " + k_rule, "", "width:    9 cells (COLUMNS 12 less a margin of 3)",
                   "overflow: drop", "line 1: 21 cells, would leave out $vexel.cost, $vexel.effort",
                   "line 2: 6 cells, fits", "line 3: 0 cells, fits"}));
  EXPECT_EQ(explain_layout_section(session, config, "4"),
            (Lines{"", "─── Layout " + k_rule, "", "width:    1 cell (COLUMNS 4 less a margin of 3)", "overflow: drop",
                   "line 1: 21 cells, would leave out $vexel.cost, $vexel.effort; would be cut with an ellipsis",
                   "line 2: 6 cells, would be cut with an ellipsis", "line 3: 0 cells, fits"}));
  EXPECT_EQ(explain_layout_section(session, config, std::nullopt),
            (Lines{"", "─── Layout " + k_rule, "", "width:    unknown (COLUMNS is not set): lines are not fitted",
                   "          (a shell keeps COLUMNS to itself: run `COLUMNS=$COLUMNS vexel explain` to see this "
                   "terminal's width)",
                   "line 1: 21 cells", "line 2: 6 cells", "line 3: 0 cells"}));
  EXPECT_EQ(explain_layout_section(session, config, "wide")[3],
            "width:    unknown (COLUMNS is not a whole number from 1 to 10000): lines are not fitted");
}

TEST(ExplainLayout, SaysNothingForAConfigurationWithoutLayout) {
  VexelConfig config;
  config.lines = Lines{"$vexel.model [|](dimmed) $vexel.cost"};
  EXPECT_TRUE(explain_layout_section({}, config, "40").empty());
  EXPECT_TRUE(explain_layout_section({}, VexelConfig{}, "40").empty());
}

}  // namespace
}  // namespace vexel
