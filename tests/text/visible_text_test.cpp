#include "text/visible_text.hpp"

#include <gtest/gtest.h>

#include "text/unicode.hpp"

namespace vexel {
namespace {

TEST(VisibleText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:\\Program Files\\vexel caf\xC3\xA9 \xF0\x9F\x98\x80",
       "C:\\Program Files\\vexel caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"x\x1b]0;pwned\a\x1b[2J\xff", "x\\x1b]0;pwned\\x07\\x1b[2J\\xff"},
      {"a\tb\nc\rd\x7f"
       "e",
       "a\\tb\\nc\\rd\\x7fe"},
      {std::string_view("nul\0!", 5), "nul\\x00!"},
      // C1 controls and the bidirectional overrides, well-formed but acting all the same.
      {"\xC2\x85\xC2\x9B"
       "1m \xE2\x80\xAEtxt.exe",
       "\\u{85}\\u{9b}1m \\u{202e}txt.exe"},
      // A character cut short, alone or at the end, and bytes that never start one.
      {"\xCC", "\\xcc"},
      {"last read: '\xCC'", "last read: '\\xcc'"},
      {"\xCC\x81"
       "abc",
       "\xCC\x81"
       "abc"},
      {"\xE2\x82x\xED\xA0\x80\xC0\xAF", "\\xe2\\x82x\\xed\\xa0\\x80\\xc0\\xaf"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(visible_text(text), shown) << text;
    EXPECT_TRUE(is_valid_utf8(visible_text(text)));
  }
}

}  // namespace
}  // namespace vexel
