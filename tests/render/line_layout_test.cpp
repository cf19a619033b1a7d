/*
 * Exercises the layer between status-line templates and fit_line. templates_use_layout decides
 * when fitting applies. render_lines fits each line to COLUMNS less a margin, or to a width from
 * the layout table. The debug log and layout_report describe what was left out, and
 * line_layout_for resolves each token's priority. Sessions are built from JSON by test::session,
 * and log::Capture records the warnings and debug messages the tests check.
 */
#include "render/line_layout.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "log.hpp"
#include "render/line_renderer.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using Lines = std::vector<std::string>;

// Every optional member present, and every optional member missing.
const char* const k_full_session = R"({
  "model": {"id": "claude-sonnet-4-6", "display_name": "Sonnet"},
  "cost": {"total_cost_usd": 1.2847, "total_duration_ms": 754000},
  "effort": {"level": "high"}
})";
// Only the model is present, so the cost and effort modules render empty and the separators beside
// them must vanish.
const char* const k_sparse_session = R"({"model": {"id": "claude-sonnet-4-6", "display_name": "Sonnet"}})";

// Builds a config whose only setting is the given line templates.
VexelConfig lines(Lines templates) {
  VexelConfig config;
  config.lines = std::move(templates);
  return config;
}

// Layout is switched on only by a bare $vexel.sep, a $vexel.sep.<name> variant or $vexel.flex. The
// same words inside a group's text do not count, and neither do $fill or longer names such as
// sepx.
TEST(LineLayout, TurnsOnOnlyForItsOwnTokens) {
  const struct {
    std::string line;
    bool uses;
  } cases[] = {
      {"$vexel.model$vexel.sep$vexel.cost", true},     {"$vexel.model$vexel.sep.pipe$vexel.cost", true},
      {"$vexel.model$vexel.flex$vexel.cost", true},    {"$vexel.model $fill $vexel.cost", false},
      {"[$vexel.sep](bold) [$vexel.flex](x)", false},  // literal text of a group
      {"$vexel.sepx $vexel.sep, $vexel.sep.", false},  // other names
      {"$vexel.model [|](dimmed) $vexel.cost", false},
  };
  log::Capture capture;
  // Each case is paired with a "plain" line, so a layout token anywhere in the list counts.
  for (const auto& c : cases) EXPECT_EQ(templates_use_layout({"plain", c.line}), c.uses) << c.line;
  EXPECT_TRUE(capture.events().empty());  // not even the $fill warning
}

TEST(LineLayout, SeparatorsVanishBesideEmptyModules) {
  // Leading, trailing and doubled separators leave only the two between shown modules. The second
  // line, whose modules are all empty, is left out entirely.
  VexelConfig config = lines({"$vexel.sep$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.sep$vexel.effort$vexel.sep",
                              "$vexel.agent$vexel.sep$vexel.vim"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt), Lines{"Sonnet · $1.28 · high"});
  EXPECT_EQ(render_lines(test::session(k_sparse_session), config, std::nullopt), Lines{"Sonnet"});
}

// The width is COLUMNS less a margin of 3. At 33, the 27-cell first line gets 3 flex blanks to
// make 30, and the 5-cell second line gets 25. An unset, zero, negative, non-numeric or 99999
// value fits nothing, and the lines render as written. At 25 (22 cells) the effort and its
// separator go; at 12 the left part empties; at 4 a single cell holds only the ellipsis.
TEST(LineLayout, FitsEachLineToColumnsLessTheMargin) {
  Context full = test::session(k_full_session);
  VexelConfig config =
      lines({"$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.effort$vexel.flex$vexel.cost.total_duration",
             "[~](bold)$vexel.flex$vexel.effort"});
  const struct {
    std::optional<std::string_view> columns;
    Lines rendered;
  } cases[] = {
      {std::nullopt, {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0mhigh"}},
      {"0", {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0mhigh"}},
      {"-80", {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0mhigh"}},
      {"99999", {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0mhigh"}},
      {"eighty", {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0mhigh"}},
      {"33", {"Sonnet · $1.28 · high   12m34s", "\x1b[1m~\x1b[0m" + std::string(25, ' ') + "high"}},
      {"30", {"Sonnet · $1.28 · high12m34s", "\x1b[1m~\x1b[0m" + std::string(22, ' ') + "high"}},
      {"25", {"Sonnet · $1.28  12m34s", "\x1b[1m~\x1b[0m" + std::string(17, ' ') + "high"}},
      {"12", {"   12m34s", "\x1b[1m~\x1b[0m    high"}},
      {"4", {"\xE2\x80\xA6", "\xE2\x80\xA6"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(render_lines(full, config, c.columns), c.rendered) << c.columns.value_or("(unset)");
}

// Only the line that overflowed is logged: 21 natural cells against 12 less the margin, with the
// left-out pieces named by their tokens.
TEST(LineLayout, ReportsWhatItLeavesOutAtDebugLevel) {
  log::Capture capture;
  VexelConfig config = lines({"$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.effort", "$vexel.model"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, "12"), (Lines{"Sonnet", "Sonnet"}));
  EXPECT_EQ(capture.messages(log::Level::debug),
            Lines{"vexel: line 1 takes 21 cells of 9; left out $vexel.cost, $vexel.effort"});
}

TEST(LineLayout, ReportsHowEachLineFits) {
  Context full = test::session(k_full_session);
  // A template without layout tokens yields no report at all.
  EXPECT_FALSE(layout_report(full, lines({"$vexel.model $vexel.cost"}), "12"));

  VexelConfig config = lines({"$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.effort", "$vexel.model"});
  std::optional<LayoutReport> report = layout_report(full, config, "12");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->width.cells, 9u);
  EXPECT_EQ(report->width.source, RowWidth::Source::columns);
  EXPECT_EQ(report->overflow, Overflow::drop);
  ASSERT_EQ(report->lines.size(), 2u);
  EXPECT_EQ(report->lines[0].natural_width, 21u);
  EXPECT_EQ(report->lines[0].dropped, (Lines{"$vexel.cost", "$vexel.effort"}));
  EXPECT_EQ(report->lines[1].rows, Lines{"Sonnet"});
  EXPECT_TRUE(report->lines[1].dropped.empty());
}

// A variant without a table of its own renders as the plain separator, with one warning naming
// both tokens.
TEST(LineLayout, AnUnconfiguredVariantLooksLikeTheSeparator) {
  log::Capture capture;
  VexelConfig config = lines({"$vexel.model$vexel.sep.pipe$vexel.effort"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt), Lines{"Sonnet · high"});
  EXPECT_EQ(capture.messages(log::Level::warn),
            Lines{"vexel: no [vexel.sep.pipe] table; $vexel.sep.pipe looks like $vexel.sep"});
}

// Separators " / " and a variant " | ", a right group, on the full session:
// "Sonnet / $1.28 | high" then "12m34s", 27 cells in all.
VexelConfig configured(LayoutConfig layout) {
  VexelConfig config =
      lines({"$vexel.model$vexel.sep$vexel.cost$vexel.sep.pipe$vexel.effort$vexel.flex$vexel.cost.total_duration"});
  config.layout = std::move(layout);
  config.sep.emplace();
  config.sep->text = " / ";
  config.sep->variants["pipe"].text = " | ";
  return config;
}

// An explicit width overrides COLUMNS, and the margin still applies: 50 less 3 leaves 47 cells, so
// flex adds 20 blanks. At 21 cells the effort goes, and the pipe before it vanishes because flex
// ends the run. Truncate cuts only the left part, here to 13 cells plus the ellipsis beside the
// 6-cell group. A width of 0 is raised to one cell.
TEST(LineLayout, TakesWidthMarginAndOverflowFromItsTable) {
  Context full = test::session(k_full_session);
  const struct {
    LayoutConfig layout;
    std::optional<std::string_view> columns;
    Lines rendered;
  } cases[] = {
      {{.width = 50}, "200", {"Sonnet / $1.28 | high" + std::string(20, ' ') + "12m34s"}},  // 47 cells
      {{.width = "auto"}, "30", {"Sonnet / $1.28 | high12m34s"}},                           // fits exactly
      {{.width = "auto", .margin = 0}, "30", {"Sonnet / $1.28 | high   12m34s"}},
      {{.width = 24}, std::nullopt, {"Sonnet / $1.28 12m34s"}},  // 21 cells: the effort goes
      {{.width = 20, .margin = 0, .overflow = "none"}, std::nullopt, {"Sonnet / $1.28 | high12m34s"}},
      {{.width = 20, .margin = 0, .overflow = "truncate"},
       std::nullopt,
       {"Sonnet / $1.2\xE2\x80\xA6"
        "12m34s"}},
      {{.width = 22, .margin = 0, .overflow = "wrap"}, std::nullopt, {"Sonnet / $1.28  12m34s", "high"}},
      {{.width = 22, .margin = 0, .overflow = "wrap", .max_lines = 1}, std::nullopt, {"Sonnet / $1.28  12m34s"}},
      {{.width = 0, .margin = 0}, std::nullopt, {"\xE2\x80\xA6"}},  // held to one cell
  };
  for (const auto& c : cases)
    EXPECT_EQ(render_lines(full, configured(c.layout), c.columns), c.rendered) << c.columns.value_or("(unset)");
}

TEST(LineLayout, ReadsPrioritiesFromModuleTablesSubfieldTablesAndItsOwnTable) {
  // A module table's priority applies to every token of that module. With effort at 200 and cost
  // at 10, a 20-cell width drops the cost. The right group's duration stays because the left part
  // gives way first, and " / " remains as the first separator of its run.
  VexelConfig config = configured({.width = 20, .margin = 0});
  config.effort.emplace().priority = 200;
  config.cost.emplace().priority = 10;
  std::optional<LineLayout> layout = line_layout_for(config, line_templates(config), std::nullopt);
  ASSERT_TRUE(layout);
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt), Lines{"Sonnet / high 12m34s"});

  config.cost->total_duration_ms.emplace().priority = 7;
  // The layout table's map fills in tokens that no module key sets. A value beyond int is clamped,
  // so 2^40 reads as the largest int.
  config.layout->priority = std::map<std::string, std::int64_t>{
      {"git_branch", 5}, {"vexel.cost", 99}, {"vexel.model", std::int64_t{1} << 40}};
  layout = line_layout_for(config, line_templates(config), std::nullopt);
  const struct {
    std::string_view token;
    int priority;
  } cases[] = {
      {"vexel.effort", 200},
      {"vexel.effort.level", 200},  // every token of the table
      {"vexel.cost", 10},           // the module's own key wins
      {"vexel.cost.total_duration", 7},
      {"vexel.cost.total_duration_ms", 7},
      {"vexel.cost.total_cost_usd", 10},
      {"git_branch", 5},
      {"vexel.model", std::numeric_limits<int>::max()},
      {"directory", k_default_priority},
      {"vexel.context_bar", 100},
  };
  // A token without any key falls back to default_priority, which is 100 for the context bar.
  for (const auto& c : cases) EXPECT_EQ(layout->priority(c.token), c.priority) << c.token;
}

// A $fill line renders exactly as written until fitting is switched on. A priority key fits it to
// COLUMNS, where 12 less 3 leaves 9, so the effort at priority 10 goes and $fill stays empty. A
// layout table instead makes $fill act as $vexel.flex, filling its 20 cells with 8 blanks.
TEST(LineLayout, IsTurnedOnByALayoutTableOrAPriorityKey) {
  Context full = test::session(k_full_session);
  log::Capture quiet;
  VexelConfig config = lines({"$vexel.model$fill$vexel.effort [x](bold)"});
  EXPECT_EQ(render_lines(full, config, "12"), Lines{"Sonnethigh \x1b[1mx\x1b[0m"}) << "as written";

  config.effort.emplace().priority = 10;
  EXPECT_EQ(render_lines(full, config, "12"), Lines{"Sonnet \x1b[1mx\x1b[0m"}) << "fitted, $fill still empty";

  config = lines({"$vexel.model$fill$vexel.effort [x](bold)"});
  config.layout = LayoutConfig{.width = 20, .margin = 0};
  EXPECT_EQ(render_lines(full, config, "12"), Lines{"Sonnet" + std::string(8, ' ') + "high \x1b[1mx\x1b[0m"})
      << "$fill is $vexel.flex";
}

// The pipe variant sets only its text, so it inherits the separator's red style. The plain
// separator keeps its default text and also takes that style.
TEST(LineLayout, NamedSeparatorsTakeTheKeysTheyLeaveUnsetFromTheSeparator) {
  VexelConfig config = lines({"$vexel.model$vexel.sep.pipe$vexel.effort$vexel.sep$vexel.cost"});
  config.sep.emplace();
  config.sep->style = "red";
  config.sep->variants["pipe"].text = "|";
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt),
            Lines{"Sonnet\x1b[31m|\x1b[0mhigh\x1b[31m · \x1b[0m$1.28"});
}

TEST(LineLayout, DefaultPrioritiesFavourModelCostAndContextBar) {
  // The model, the cost and the context bar, including subfields such as model.id, default to 100.
  // The duration subfield and all other tokens get k_default_priority.
  for (auto name : {"vexel.model", "vexel.model.id", "vexel.cost", "vexel.context_bar"})
    EXPECT_EQ(default_priority(name), 100) << name;
  for (auto name : {"vexel.cost.total_duration", "vexel.effort", "git_branch", "starship_prompt"})
    EXPECT_EQ(default_priority(name), k_default_priority) << name;
}

}  // namespace
}  // namespace vexel
