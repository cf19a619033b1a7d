#include "render/line_layout.hpp"

#include <gtest/gtest.h>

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
const char* const k_sparse_session = R"({"model": {"id": "claude-sonnet-4-6", "display_name": "Sonnet"}})";

VexelConfig lines(Lines templates) {
  VexelConfig config;
  config.lines = std::move(templates);
  return config;
}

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
  for (const auto& c : cases) EXPECT_EQ(templates_use_layout({"plain", c.line}), c.uses) << c.line;
  EXPECT_TRUE(capture.events().empty());  // not even the $fill warning
}

TEST(LineLayout, SeparatorsVanishBesideEmptyModules) {
  VexelConfig config = lines({"$vexel.sep$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.sep$vexel.effort$vexel.sep",
                              "$vexel.agent$vexel.sep$vexel.vim"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt), Lines{"Sonnet · $1.28 · high"});
  EXPECT_EQ(render_lines(test::session(k_sparse_session), config, std::nullopt), Lines{"Sonnet"});
}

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

TEST(LineLayout, ReportsWhatItLeavesOutAtDebugLevel) {
  log::Capture capture;
  VexelConfig config = lines({"$vexel.model$vexel.sep$vexel.cost$vexel.sep$vexel.effort", "$vexel.model"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, "12"), (Lines{"Sonnet", "Sonnet"}));
  EXPECT_EQ(capture.messages(log::Level::debug),
            Lines{"vexel: line 1 takes 21 cells of 9; left out $vexel.cost, $vexel.effort"});
}

TEST(LineLayout, ReportsHowEachLineFits) {
  Context full = test::session(k_full_session);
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

TEST(LineLayout, AnUnconfiguredVariantLooksLikeTheSeparator) {
  log::Capture capture;
  VexelConfig config = lines({"$vexel.model$vexel.sep.pipe$vexel.effort"});
  EXPECT_EQ(render_lines(test::session(k_full_session), config, std::nullopt), Lines{"Sonnet · high"});
  EXPECT_EQ(capture.messages(log::Level::warn),
            Lines{"vexel: no [vexel.sep.pipe] table; $vexel.sep.pipe looks like $vexel.sep"});
}

TEST(LineLayout, DefaultPrioritiesFavourModelCostAndContextBar) {
  for (auto name : {"vexel.model", "vexel.model.id", "vexel.cost", "vexel.context_bar"})
    EXPECT_EQ(default_priority(name), 100) << name;
  for (auto name : {"vexel.cost.total_duration", "vexel.effort", "git_branch", "starship_prompt"})
    EXPECT_EQ(default_priority(name), k_default_priority) << name;
}

}  // namespace
}  // namespace vexel
