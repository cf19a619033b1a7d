/*
 * Exercises the shared rendering helpers the modules build on: laying out a plain value with an
 * optional symbol, style and format, styling a numeric subfield by a threshold, and filling brace
 * placeholders. Each test captures the log to check which paths emit the absent-value diagnostic
 * and which stay silent.
 */
#include "modules/module_rendering.hpp"

#include <gtest/gtest.h>

namespace vexel {
namespace {

// One diagnostic description reused by every case; the tests compare its level, target and message
// with what the log captured.
const AbsentValue k_absent{log::Level::warn, "vexel::modules::test", "vexel.test: value absent"};

TEST(RenderPlainModule, LaysOutTheValue) {
  struct Case {
    std::string_view name;
    PlainTable table;
    std::optional<std::string_view> value;
    std::optional<std::string_view> style;
    std::optional<std::string> expected;
  };
  // A format replaces the default symbol-then-value layout, and a format that expands to nothing
  // yields nullopt rather than an empty string, while an empty value with no format still renders
  // as an empty string.
  const Case cases[] = {
      {"no table: bare value", {}, "v", std::nullopt, "v"},
      {"symbol before the value, both styled", {false, "A ", std::nullopt}, "v", "red", "\x1b[31mA v\x1b[0m"},
      {"blank style leaves it plain", {false, "A ", std::nullopt}, "v", " ", "A v"},
      {"empty value still renders", {}, "", std::nullopt, ""},
      {"format places the symbol", {false, "A ", "<$value>[$symbol]($style)"}, "v", "red", "<v>\x1b[31mA \x1b[0m"},
      {"format without the symbol", {false, "A ", "$value"}, "v", std::nullopt, "v"},
      {"format that renders empty", {false, std::nullopt, "$symbol"}, "v", std::nullopt, std::nullopt},
      {"disabled", {true, "A ", std::nullopt}, "v", std::nullopt, std::nullopt},
  };
  log::Capture capture;
  for (const auto& c : cases) {
    EXPECT_EQ(render_plain_module(c.table, c.value, k_absent, c.style), c.expected) << c.name;
  }
  EXPECT_TRUE(capture.events().empty());
}

TEST(RenderPlainModule, AbsentValueEmitsItsDiagnosticUnlessDisabled) {
  log::Capture capture;
  // Disabled is checked before the value, so a missing value in a disabled table logs nothing.
  EXPECT_EQ(render_plain_module({true, std::nullopt, "$value"}, std::nullopt, k_absent, std::nullopt), std::nullopt);
  EXPECT_TRUE(capture.events().empty());

  EXPECT_EQ(render_plain_module({false, std::nullopt, "($symbol)"}, std::nullopt, k_absent, std::nullopt),
            std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::warn);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::test");
  EXPECT_EQ(capture.events()[0].message, "vexel.test: value absent");
}

TEST(RenderSubfield, ChecksDisabledThenAbsenceThenStyles) {
  log::Capture capture;
  SubfieldConfig sub;
  sub.warn_threshold = 5;
  sub.warn_style = "red";
  // With warn_threshold 5, the value 7 picks warn_style, giving red (code 31); the same missing
  // value logs its warning only once the disabled flag is false.
  EXPECT_EQ(render_subfield(true, std::nullopt, k_absent, &sub, nullptr), std::nullopt);
  EXPECT_TRUE(capture.events().empty());
  EXPECT_EQ(render_subfield(false, SubfieldValue{"7", 7}, k_absent, &sub, nullptr), "\x1b[31m7\x1b[0m");
  EXPECT_EQ(render_subfield(false, std::nullopt, k_absent, &sub, nullptr), std::nullopt);
  EXPECT_EQ(capture.messages(log::Level::warn), std::vector<std::string>{"vexel.test: value absent"});
}

TEST(FillPlaceholders, ReplacesKnownNamesOnceAndKeepsOtherBraces) {
  const Placeholder values[] = {{"a", "{b}"}, {"b", "B"}, {"empty", ""}};
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{a}-{b}", "{b}-B"},  // a value is not read again
      {"{b}{b}{empty}!", "BB!"}, {"{c} {b", "{c} {b"}, {"{{b}} }{", "{B} }{"}, {"", ""},
  };
  for (const auto& [text, filled] : cases) EXPECT_EQ(fill_placeholders(text, values), filled) << text;
}

TEST(FillPlaceholders, ARunawayResultIsNothing) {
  // Eight copies of a 1 MiB value would give 8 MiB of text; the helper returns an empty string
  // instead and logs one warning.
  const std::string big(1 << 20, 'x');
  const Placeholder values[] = {{"v", big}};
  std::string text;
  for (int i = 0; i < 8; ++i) text += "{v}";
  log::Capture capture;
  EXPECT_EQ(fill_placeholders(text, values), "");
  EXPECT_EQ(capture.messages(log::Level::warn).size(), 1u);
}

}  // namespace
}  // namespace vexel
