/*
 * Exercises the template renderer. tokenize_line splits a template into text, styled groups,
 * native vexel modules, passthrough tokens and the prompt token. render_line and render_lines turn
 * templates into lines filled from the session. Further tests cover the byte and module limits,
 * the format field, warnings and the dropping of empty lines. Warnings are read through
 * log::Capture, and the layout tests rely on running after the $fill test because that warning is
 * issued once per process.
 */
#include "render/line_renderer.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using Kind = LineToken::Kind;

// Builds tokens of each kind; only a styled group carries a style.
LineToken text(std::string t) { return {Kind::text, std::move(t), {}}; }
LineToken group(std::string t, std::string s) { return {Kind::styled_group, std::move(t), std::move(s)}; }
LineToken native(std::string n) { return {Kind::native, std::move(n), {}}; }
LineToken pass(std::string n) { return {Kind::passthrough, std::move(n), {}}; }

TEST(TokenizeLine, CutsTemplatesAsWritten) {
  struct Case {
    std::string_view line;
    std::vector<LineToken> tokens;
  };
  // A name runs from "$" to the first byte that ends it, so a trailing comma stays part of the
  // name. Names under vexel. are native, while a bare vexel and other names pass through. A lone
  // "$" is dropped. An unclosed "[" becomes literal text split at the bracket, and a group's text
  // starts after its first "[" and may contain more.
  const Case cases[] = {
      {"", {}},
      {"plain text", {text("plain text")}},
      {"$vexel.model $vexel.cost", {native("vexel.model"), text(" "), native("vexel.cost")}},
      {"[$vexel.model](bold)", {group("$vexel.model", "bold")}},
      {"[a](b", {text("["), text("a](b")}},
      {"[a]", {text("["), text("a]")}},
      {"[a[b](red)", {group("a[b", "red")}},
      {"x$", {text("x")}},
      {"$ x", {text(" x")}},
      {"$$vexel.model", {native("vexel.model")}},
      {"$vexel.model,", {native("vexel.model,")}},
      {"$vexel", {pass("vexel")}},
      {"$git_branch\xE2\x80\x83|", {pass("git_branch"), text("\xE2\x80\x83|")}},
      {"$vexel.model[x](red)", {native("vexel.model"), group("x", "red")}},
      {"$starship_prompt", {{Kind::starship_prompt, {}, {}}}},
      {"a$line_break", {text("a"), pass("line_break")}},
      {"[]()", {group("", "")}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenize_line(c.line), c.tokens) << c.line;
}

TEST(RenderLine, RendersHugeTemplatesOfOpenBrackets) {
  constexpr std::size_t k_size = 1 << 20;
  // A 1 MiB run of "[" with no closing part renders unchanged.
  std::string brackets(k_size, '[');
  EXPECT_EQ(render_line(brackets, {}, {}), brackets);
  // One group at the very end: every "[" before it belongs to its text.
  EXPECT_EQ(render_line(brackets + "](red)", {}, {}), "\x1b[31m" + brackets.substr(1) + "\x1b[0m");
  EXPECT_EQ(render_line(brackets + "](red", {}, {}), brackets + "](red");
}

// A status line renders at most 256 module tokens and 4 MiB, its lines
// together; what would go beyond is left out, after one warning.
TEST(RenderLines, StayWithinTheModuleAndByteBounds) {
  const std::string warning_modules = "vexel: the status line has more than 256 module tokens; leaving out the rest";
  const std::string warning_bytes = "vexel: the status line is longer than 4194304 bytes; leaving out the rest";
  auto repeat = [](std::string_view piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
  };
  Context context = test::session(R"({"model": {"display_name": "S"}})");
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> rendered;
    std::string warning;  // empty: none
  };
  // A line of exactly 4 MiB (4 << 20 bytes) is within the bound. A line rendered after it, or one
  // that would pass the bound, is left out whole, together with every later line. The module count
  // also carries across lines: 200 + 56 tokens make 256, and the third line is left out too.
  const std::string full(4 << 20, 'a');
  const Case cases[] = {
      {{repeat("$vexel.model ", 256)}, {repeat("S ", 256)}, ""},
      {{repeat("$vexel.model ", 300)}, {repeat("S ", 256)}, warning_modules},
      {{repeat("$vexel.model", 200), repeat("$vexel.model", 100), "x"},
       {repeat("S", 200), repeat("S", 56)},
       warning_modules},
      {{full, ""}, {full}, ""},
      {{full, "b", "c"}, {full}, warning_bytes},
      {{"b", full + "$vexel.model"}, {"b"}, warning_bytes},
      {{"b$vexel.model", full}, {"bS"}, warning_bytes},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case makes each case expect exactly its own single warning.
    log::Capture capture;
    VexelConfig config;
    config.lines = c.lines;
    // Only the first 30 bytes of the first line label a failure, because lines run to megabytes.
    EXPECT_EQ(render_lines(context, config), c.rendered) << c.lines[0].substr(0, 30);
    auto warnings = capture.messages(log::Level::warn);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    }
  }
}

TEST(RenderLines, FormatIsCutAtLineBreaksAndWinsOverLines) {
  log::Capture capture;
  VexelConfig config;
  // format is cut at each $line_break, a trailing break adds no line, and format overrides lines
  // with a warning.
  config.format = "a$line_break[b](bold)$line_break";
  config.lines = std::vector<std::string>{"ignored"};
  EXPECT_EQ(render_lines({}, config), (std::vector<std::string>{"a", "\x1b[1mb\x1b[0m"}));
  EXPECT_EQ(capture.messages(log::Level::warn),
            (std::vector<std::string>{"vexel: format field is set — ignoring lines config"}));

  capture.clear();
  // An empty lines list does not conflict with format, and a format made only of a break renders
  // no lines.
  config.lines = std::vector<std::string>{};
  config.format = "$line_break";
  EXPECT_TRUE(render_lines({}, config).empty());
  EXPECT_TRUE(capture.events().empty());  // an empty lines list is no conflict
}

TEST(RenderLines, DropsLinesThatRenderEmpty) {
  VexelConfig config;
  EXPECT_TRUE(render_lines({}, config).empty());
  // Lines that render empty are left out: an empty template, an unknown module and a group with
  // empty text. A group with a blank style renders its text without any escapes.
  config.lines = std::vector<std::string>{"", "$vexel.no_such_module", "second", "[](  )", "[x]( )"};
  EXPECT_EQ(render_lines({}, config), (std::vector<std::string>{"second", "x"}));
}

TEST(RenderLine, KeepsTheTextAroundEmptyTokensAndWarnsOnUnknownNatives) {
  log::Capture capture;
  // "vexel.model," keeps its comma and is unknown, as is vexel.nope. Both render empty, and the
  // blanks and brackets around them stay.
  EXPECT_EQ(render_line("<$vexel.model, $vexel.nope >", {}, {}), "<  >");
  auto warnings = capture.messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "vexel: unknown native module 'vexel.model,' — skipping");
  EXPECT_EQ(capture.events()[0].target, "vexel::modules");
}

TEST(RenderLine, WarnsAboutFillOncePerProcess) {
  log::Capture capture;
  // $fill renders empty, and its warning is logged once across all three uses, so later tests see
  // no warning for it.
  EXPECT_EQ(render_line("a$fill b$fill", {}, {}), "a b");
  render_line("$fill", {}, {});
  EXPECT_EQ(
      capture.messages(log::Level::warn),
      (std::vector<std::string>{"vexel: $fill is not yet supported (deferred to $vexel.flex); rendering as empty"}));
}

// After the test above: `$fill` warns once per process, and these use it.
// A configuration without layout tokens renders as it is written, whatever
// COLUMNS says: blanks around empty modules, overflow, $fill and all.
TEST(RenderLinesLayout, LeavesOtherConfigurationsAsTheyAre) {
  Context full = test::session(R"({"model": {"display_name": "Sonnet"}, "cost": {"total_cost_usd": 1.2847},
                                     "effort": {"level": "high"}})");
  Context sparse = test::session(R"({"model": {"display_name": "Sonnet"}})");
  VexelConfig config;
  config.lines = std::vector<std::string>{"$vexel.model [|](dimmed) $vexel.cost $vexel.effort $fill !", "$vexel.agent"};
  // Without layout tokens, COLUMNS values from 5 to non-numeric change nothing. With only the
  // model known, the blanks around the empty cost and effort modules stay exactly as written.
  for (auto columns : {"5", "20", "200", "0", "-3", "x"}) {
    EXPECT_EQ(render_lines(full, config, columns), render_lines(full, config, std::nullopt)) << columns;
    EXPECT_EQ(render_lines(sparse, config, columns), std::vector<std::string>{"Sonnet \x1b[2m|\x1b[0m    !"})
        << columns;
  }
}

TEST(RenderLinesLayout, FillStaysEmptyWithoutALayoutTable) {
  VexelConfig config;
  config.lines = std::vector<std::string>{"$vexel.model$fill$vexel.sep$vexel.effort"};
  Context full = test::session(R"({"model": {"display_name": "Sonnet"}, "effort": {"level": "high"}})");
  // $vexel.sep switches fitting on, but without a layout table $fill is not flex, so 40 columns
  // add no blanks.
  EXPECT_EQ(render_lines(full, config, "40"), std::vector<std::string>{"Sonnet · high"});
}

}  // namespace
}  // namespace vexel
