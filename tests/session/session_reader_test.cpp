/*
 * Tests strip_control_characters, which removes C0 controls, DEL and C1 controls from UTF-8 text
 * and keeps every other character. It also tests JsonCompleteness, which is fed text in chunks and
 * reports whether one top-level JSON value has closed, ignoring brackets inside strings and
 * escaped quotes.
 */
#include "session/session_reader.hpp"

#include <gtest/gtest.h>

#include "text/unicode.hpp"

namespace vexel {
namespace {

TEST(StripControlCharacters, RemovesC0DeleteAndC1Only) {
  // Only the escape byte and the newline go; the printable "[31m" after the escape stays.
  EXPECT_EQ(strip_control_characters("\x1b[31mSonnet\n"), "[31mSonnet");
  EXPECT_EQ(strip_control_characters("a\tb\x7f"
                                     "c\xC2\x85"
                                     "d\xC2\x9F"
                                     "e\xC2\xA0"
                                     "f"),
            "abcde\xC2\xA0"
            "f");
  EXPECT_EQ(strip_control_characters("\xE2\x96\x88 ok"), "\xE2\x96\x88 ok");
}

TEST(JsonCompleteness, KnowsWhenTheTopLevelValueHasClosed) {
  struct Case {
    std::vector<std::string> chunks;
    bool complete;
  };
  // Whitespace alone is never complete, and a bare string counts as a whole top-level value.
  const Case cases[] = {
      {{"{\"a\": {\"b\": [1, 2]}", "}"}, true},
      {{"{\"a\": \"}\"", ""}, false},
      {{"{\"a\": \"\\\"}\""}, false},
      {{"  \n"}, false},
      {{"[1,", "2]"}, true},
      {{"\"text\""}, true},
  };
  for (const auto& c : cases) {
    JsonCompleteness completeness;
    for (const auto& chunk : c.chunks) completeness.feed(chunk);
    EXPECT_EQ(completeness.complete(), c.complete) << c.chunks[0];
  }
}

}  // namespace
}  // namespace vexel
