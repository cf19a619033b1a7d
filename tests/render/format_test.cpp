/*
 * Tests render_format and render_styled_value. render_format expands a template of $variables,
 * [text](style) groups and conditional (groups). render_styled_value picks a style for a number by
 * thresholds, falls back to a parent config for unset keys and renders through the format.
 * Expected strings are compared byte for byte and built from the same bold, red and reset
 * sequences; warnings are checked through log::Capture.
 */
#include "render/format.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "log.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_bold = "\x1b[1m";
constexpr std::string_view k_red = "\x1b[31m";
constexpr std::string_view k_reset = "\x1b[0m";

// The expected form of a styled group is its opening sequence, the text, then one reset, which a
// group writes even when its text is empty.
std::string styled(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + std::string(text) + std::string(k_reset);
}

TEST(RenderFormat, RendersTemplates) {
  struct Case {
    std::string_view format;
    std::optional<std::string_view> value;
    std::string expected;  // with the symbol "C " and the style "bold"
  };
  // In ([a)](red) the bracket cannot close outside its group, so [a stays literal, ] is a stray
  // closer, and (red) is a group without $value that keeps its text. In [a(b](c)d) the ( stays
  // literal and c is no valid style, so no codes appear.
  const Case cases[] = {
      {"", "42", ""},
      {"$symbol$value", "42", "C 42"},
      {"[$symbol$value]($style)", "42", styled(k_bold, "C 42")},
      {"[$value](fg:red) tokens", "42", styled(k_red, "42") + " tokens"},
      {"[x](bold $style)", "42", styled(k_bold, "x")},
      {"[]($style)", "42", styled(k_bold, "")},
      {"[a[b]c](red)", "42", styled(k_red, "a[b]c")},
      // Variables: the longest run of Unicode letters, digits and "_".
      {"$value.x", "42", "42.x"},
      {"$valuex|$value_2|$value\xC3\xA9", "42", "||"},
      {"$value\xC2\xB7", "42", "42\xC2\xB7"},  // a middle dot is not a letter
      {"$style$nothing", "42", ""},
      {"a$ b$", "42", "a b"},
      {"$$value", "42", "42"},
      // Conditional groups: dropped only when the value is absent and the raw group mentions $value.
      {"($value%)", std::nullopt, ""},
      {"($symbol)", std::nullopt, "C "},
      {"($value)", "", ""},
      {"(x$value)", "", "x"},
      {"((x)$value)", std::nullopt, ""},
      {"((x)$value)", "42", "x42"},
      {"([$value](red))rest", std::nullopt, "rest"},
      {"(x[$value](red))", "42", "x" + styled(k_red, "42")},
      // Unmatched brackets are literal; stray closers too.
      {"(a", "42", "(a"},
      {"[a]", "42", "[a]"},
      {"[a](", "42", "[a]("},
      {"[a](b", "42", "[a](b"},
      {"a)b]", "42", "a)b]"},
      // Brackets match within their group only.
      {"([a)](red)", "42", "[a]red"},
      {"[a(b](c)d)", "42", "a(bd)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_format(c.format, c.value, "C ", "bold"), c.expected) << c.format;
  }
}

TEST(RenderFormat, AbsentSymbolAndStyleRenderNothingAndNoStyle) {
  // With no symbol and no style, $symbol renders empty and the group writes no escape codes at
  // all.
  EXPECT_EQ(render_format("[$symbol$value]($style)", "42", std::nullopt, std::nullopt), "42");
}

TEST(RenderFormat, SurvivesDeepNesting) {
  constexpr int k_depth = 100000;
  std::string format = std::string(k_depth, '(') + "[$value](red)" + std::string(k_depth, ')');
  // The outermost group mentions $value in its raw text, so with the value absent the whole format
  // renders nothing, nested groups included.
  EXPECT_EQ(render_format(format, "42", std::nullopt, std::nullopt), styled(k_red, "42"));
  EXPECT_EQ(render_format(format, std::nullopt, std::nullopt, std::nullopt), "");
}

TEST(RenderFormat, NestsStyleGroupsOfAnyDepth) {
  constexpr int k_depth = 200000;
  std::string format, expected;
  // The 200000 groups each open with their own red code and close with their own reset, so the
  // expected string holds that many of each around 42.
  for (int i = 0; i < k_depth; ++i) format += '[', expected += k_red;
  format += "$value";
  expected += "42";
  for (int i = 0; i < k_depth; ++i) format += "](red)", expected += k_reset;
  EXPECT_EQ(render_format(format, "42", std::nullopt, std::nullopt), expected);
  // Inner groups inherit nothing: each writes its own sequence, "$style" included.
  EXPECT_EQ(render_format("[a[b]($style)c](red)", "42", std::nullopt, "bold"),
            std::string(k_red) + "a" + styled(k_bold, "b") + "c" + std::string(k_reset));
}

// A format that repeats its value renders at most 4 MiB; beyond that, nothing,
// with one warning for the render (render_styled_value adds none of its own).
TEST(RenderFormat, RendersNothingBeyondItsOutputBound) {
  reset_template_work();
  log::Capture capture;
  std::string value(4096, 'v');
  std::string format;
  for (int i = 0; i < 1024; ++i) format += "$value";
  // 1024 copies of a 4096-byte value make 4194304 bytes, exactly 4 MiB, which is still rendered;
  // one more $value goes over the bound and yields the empty string.
  EXPECT_EQ(render_format(format, value, std::nullopt, std::nullopt).size(), std::size_t{4} << 20);
  format += "$value";
  EXPECT_EQ(render_format(format, value, std::nullopt, std::nullopt), "");
  SubfieldConfig sub;
  sub.format = format;
  EXPECT_EQ(render_styled_value(value, 1, &sub, nullptr), std::nullopt);
  // The bound is passed twice, first by render_format and then by render_styled_value, yet the
  // capture holds a single warning message.
  EXPECT_EQ(capture.messages(log::Level::warn),
            std::vector<std::string>{"vexel: a module format renders more than 4194304 bytes; rendering nothing"});
}

TEST(RenderStyledValue, PicksTheStyleByThresholds) {
  SubfieldConfig levels;
  levels.style = "blue";
  levels.warn_threshold = 50;
  levels.warn_style = "yellow";
  levels.critical_threshold = 80;
  levels.critical_style = "red";
  SubfieldConfig inverted = levels;
  inverted.warn_threshold = 20;
  inverted.critical_threshold = 10;
  inverted.invert_threshold = true;
  SubfieldConfig unstyled_critical = levels;
  unstyled_critical.critical_style.reset();
  struct Case {
    const SubfieldConfig* sub;
    double number;
    std::string_view style;
  };
  // A value at or above a threshold takes that threshold's style, and critical wins over warn: 50
  // and 79.9 are yellow, 80 is red. When inverted, a value at or below the threshold counts, so 20
  // is yellow and 10 or -5 are red. NaN never reaches a threshold and stays blue in both cases.
  // With no critical style set, 95 falls back to the warn style.
  const Case cases[] = {
      {&levels, 49.9, "34"},   {&levels, 50, "33"},   {&levels, 79.9, "33"},   {&levels, 80, "31"},
      {&levels, -1e300, "34"}, {&levels, NAN, "34"},  {&inverted, 20.1, "34"}, {&inverted, 20, "33"},
      {&inverted, 10, "31"},   {&inverted, -5, "31"}, {&inverted, NAN, "34"},  {&unstyled_critical, 95, "33"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_styled_value("v", c.number, c.sub, nullptr),
              "\x1b[" + std::string(c.style) + "mv" + std::string(k_reset))
        << c.number;
  }
}

TEST(RenderStyledValue, FallsBackToTheParentForUnsetKeys) {
  ContextWindowConfig parent;
  parent.style = "blue";
  parent.symbol = "S ";
  parent.warn_threshold = 80;
  parent.warn_style = "yellow";
  parent.format = "$symbol[$value]($style)";
  SubfieldConfig own_style;
  own_style.style = "green";
  SubfieldConfig own_format;
  own_format.format = "<$value>";
  SubfieldConfig inverted;
  inverted.invert_threshold = true;

  // With no sub-field, the parent's format, symbol, style and warn threshold all apply: 7 stays
  // blue, and 90 crosses 80 and turns yellow.
  EXPECT_EQ(render_styled_value("7", 7, nullptr, &parent), "S \x1b[34m7\x1b[0m");
  EXPECT_EQ(render_styled_value("90", 90, nullptr, &parent), "S \x1b[33m90\x1b[0m");
  EXPECT_EQ(render_styled_value("7", 7, &own_style, &parent), "S \x1b[32m7\x1b[0m");
  EXPECT_EQ(render_styled_value("90", 90, &own_style, &parent), "S \x1b[33m90\x1b[0m");
  EXPECT_EQ(render_styled_value("7", 7, &own_format, &parent), "<7>");
  // An inverted sub-field takes no thresholds from its parent: always the normal style.
  EXPECT_EQ(render_styled_value("90", 90, &inverted, &parent), "S \x1b[34m90\x1b[0m");
  EXPECT_EQ(render_styled_value("1", 1, &inverted, &parent), "S \x1b[34m1\x1b[0m");
}

TEST(RenderStyledValue, BareValueWithoutFormatAndNothingForAnEmptyFormat) {
  log::Capture capture;
  EXPECT_EQ(render_styled_value("v", 1, nullptr, nullptr), "v");
  EXPECT_EQ(render_styled_value("", 1, nullptr, nullptr), "");
  SubfieldConfig symbol_only;
  symbol_only.symbol = "S ";
  EXPECT_EQ(render_styled_value("v", 1, &symbol_only, nullptr), "v");  // the symbol needs a format
  EXPECT_TRUE(capture.events().empty());

  // An empty format, and a ($symbol) group with no symbol set, both render the empty string. That
  // is reported as nullopt with exactly one warning, unlike a missing format, which gives the bare
  // value with no log events.
  SubfieldConfig empty;
  empty.format = "";
  SubfieldConfig blank_group;
  blank_group.format = "($symbol)";
  for (const SubfieldConfig* sub : {&empty, &blank_group}) {
    capture.clear();
    EXPECT_EQ(render_styled_value("v", 1, sub, nullptr), std::nullopt);
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].level, log::Level::warn);
    EXPECT_EQ(capture.events()[0].target, "vexel::format");
    EXPECT_EQ(capture.events()[0].message,
              "render_styled_value: format path returned None (empty conditional group — $value absent from context)");
  }
}

}  // namespace
}  // namespace vexel
