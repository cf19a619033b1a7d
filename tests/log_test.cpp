/*
 * Tests the log filter and line formatting. Filter::parse turns comma-separated directives into
 * rules, and enabled decides each level and target against them. format_line builds one output
 * line, and Capture records what warn emits.
 */
#include "log.hpp"

#include <gtest/gtest.h>

namespace vexel::log {
namespace {

// With no directives only error passes. A bare level applies to every target, and a bare target
// enables all its levels. The longest matching target prefix wins, compared as plain text, so
// cost=off also covers costly. Level names ignore case, and an unparsable directive is dropped,
// leaving the default.
TEST(LogFilter, DirectivesPickTheMostSpecificTarget) {
  struct Case {
    const char* directives;
    Level level;
    const char* target;
    bool enabled;
  };
  const Case cases[] = {
      {"", Level::error, "vexel", true},
      {"", Level::warn, "vexel", false},
      {"debug", Level::debug, "vexel::config", true},
      {"warn", Level::debug, "vexel::config", false},
      {"vexel::modules=warn", Level::warn, "vexel::modules::cost", true},
      {"vexel::modules=warn", Level::warn, "vexel::config", false},
      {"vexel::modules=warn", Level::error, "vexel::config", true},
      {"debug,vexel::modules=error", Level::warn, "vexel::modules::cost", false},
      {"debug,vexel::modules=error", Level::debug, "vexel::renderer", true},
      {"vexel=debug,vexel::modules::cost=off", Level::error, "vexel::modules::cost", false},
      {"vexel=debug,vexel::modules::cost=off", Level::debug, "vexel::modules::costly", false},
      {"vexel::config", Level::debug, "vexel::config", true},
      {"WARN", Level::warn, "vexel", true},
      {"nonsense=loud", Level::warn, "vexel", false},
      {"=debug,bogus level", Level::debug, "vexel", false},
      {"vexel=info,vexel=warn", Level::warn, "vexel", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Filter::parse(c.directives).enabled(c.level, c.target), c.enabled) << c.directives << " / " << c.target;
}

// Reported entries are trimmed of surrounding blanks. A bad entry drops only itself, so the
// leading debug still applies.
TEST(LogFilter, ReportsInvalidDirectivesAndKeepsTheRest) {
  std::vector<std::string> invalid;
  Filter filter = Filter::parse("debug, x=loud ,=warn,vexel::a b=warn", &invalid);
  EXPECT_EQ(invalid, (std::vector<std::string>{"x=loud", "=warn", "vexel::a b=warn"}));
  EXPECT_TRUE(filter.enabled(Level::debug, "vexel"));
}

// The instant is given in microseconds and shown in UTC with six fractional digits and a Z.
// Without colour the level is right-aligned to five columns, hence two spaces before WARN. With
// colour the timestamp and target are dimmed and the level is coloured.
TEST(LogLine, HasTheTimestampLevelTargetAndMessage) {
  auto when = std::chrono::system_clock::time_point(std::chrono::microseconds(1736965800123456));
  EXPECT_EQ(format_line(Level::warn, "vexel::config", "hello", when, false),
            "2025-01-15T18:30:00.123456Z  WARN vexel::config: hello");
  EXPECT_EQ(format_line(Level::error, "vexel", "boom", when, true),
            "\x1b[2m2025-01-15T18:30:00.123456Z\x1b[0m \x1b[31mERROR\x1b[0m \x1b[2mvexel:\x1b[0m boom");
}

// Well-formed UTF-8 passes through unchanged. Bytes that do not form valid UTF-8, and control
// bytes such as ESC and BEL, become lowercase \xNN escapes.
TEST(LogLine, IsValidUtf8WhateverTheMessageQuotes) {
  auto when = std::chrono::system_clock::time_point(std::chrono::microseconds(1736965800123456));
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"last read: '\xC2'", "last read: '\\xc2'"},
      {"\xFF\xE2\x82x\xED\xA0\x80", "\\xff\\xe2\\x82x\\xed\\xa0\\x80"},
      {"value '\x1b]0;pwned\a'", "value '\\x1b]0;pwned\\x07'"},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(format_line(Level::warn, "vexel", message, when, false),
              "2025-01-15T18:30:00.123456Z  WARN vexel: " + std::string(shown));
    // A fresh Capture each round sees only this case's message, showing that warn applies the same
    // escaping as format_line.
    Capture capture;
    warn("vexel", message);
    EXPECT_EQ(capture.messages(Level::warn), std::vector<std::string>{std::string(shown)});
  }
}

}  // namespace
}  // namespace vexel::log
