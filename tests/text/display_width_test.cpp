/*
 * Checks how many terminal cells text fills. display_width counts cells and skips escape
 * sequences. escape_sequence_length finds where a single escape ends. cut_to_width shortens text
 * to a width, adding an ellipsis. next_grapheme splits text into clusters. The table tests run
 * every row through display_width or cut_to_width and label any failure with the row's
 * description. The grapheme test replays the Unicode Character Database's break test file, and the
 * last test feeds million-long inputs that only linear work answers quickly.
 */
#include "text/display_width.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/unicode.hpp"
#include "text/unicode_tables.hpp"

namespace vexel {
namespace {

// One row: a label for failure messages, the input bytes, and the expected width in cells.
struct WidthCase {
  const char* what;
  std::string text;
  std::size_t width;
};

TEST(DisplayWidth, CountsTerminalCells) {
  // Escapes cost no cells. An unterminated OSC hides everything after it, while an unterminated
  // CSI ends at the end of the text. Ill-formed bytes cost one cell per maximal bad run: in the
  // last row, 'a', the lone 0xFF, the cut-short pair and 'b' make 4, so the two-byte fragment
  // counts once.
  const WidthCase cases[] = {
      {"empty", "", 0},
      {"ASCII", "Sonnet 4.5", 10},
      {"CJK ideographs", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6},     // 日本語
      {"fullwidth Latin", "\xEF\xBC\xA1\xEF\xBC\xA2", 4},                // ＡＢ
      {"halfwidth katakana", "\xEF\xBD\xB1", 1},                         // ｱ
      {"Hangul syllable", "\xED\x95\x9C", 2},                            // 한
      {"Hangul jamo L V T", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2},  // ᄒ ᅡ ᆫ as one block
      {"emoji", "\xF0\x9F\x98\x80", 2},                                  // 😀
      {"ZWJ family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},
      {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},                           // 👍🏽
      {"skin tone on a text-default pictograph", "\xE2\x98\x9D\xF0\x9F\x8F\xBD", 2},  // ☝🏽
      {"text-default pictograph", "\xE2\x9D\xA4", 1},                                 // ❤
      {"with VS16", "\xE2\x9D\xA4\xEF\xB8\x8F", 2},                                   // ❤️
      {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", 2},                                     // 1️⃣
      {"VS16 after a letter", "A\xEF\xB8\x8F", 1},
      {"flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 2},  // 🇯🇵
      {"two flags", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 4},
      {"lone regional indicator", "\xF0\x9F\x87\xAF", 1},
      {"tag sequence flag",
       "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81"
       "\xBF",
       2},
      {"combining acute", "e\xCC\x81", 1},
      {"several combining marks", "a\xCC\x81\xCC\x82\xCC\x83", 1},
      {"lone combining mark", "\xCC\x81", 0},
      {"zero width space and joiner",
       "a\xE2\x80\x8B\xE2\x80\x8D"
       "b",
       2},
      {"variation selector alone", "\xEF\xB8\x8F", 0},
      {"soft hyphen",
       "a\xC2\xAD"
       "b",
       2},
      {"Nerd Font glyph", "\xEE\x82\xB0", 1},                // U+E0B0
      {"supplementary private use", "\xF3\xB0\x80\x81", 1},  // U+F0001
      {"SGR", "\x1b[1;31mred\x1b[0m", 3},
      {"256 and RGB colours", "\x1b[48;5;236;38;2;255;136;0m x \x1b[0m", 3},
      {"OSC 8 hyperlink, ST", "\x1b]8;;https://example.com\x1b\\link\x1b]8;;\x1b\\", 4},
      {"OSC with BEL",
       "\x1b]0;title\x07"
       "ab",
       2},
      {"unterminated CSI", "ab\x1b[38;5", 2},
      {"unterminated OSC hides the rest", "ab\x1b]8;;x yz", 2},
      {"two-byte escape", "\x1b(Bab", 2},
      {"control characters", "a\tb\r\n", 2},
      {"ill-formed UTF-8",
       "a\xFF\xE2\x96"
       "b",
       4},
  };
  for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.what;
}

TEST(DisplayWidth, PrivateUseWidthIsConfigurable) {
  WidthOptions wide{.private_use_width = 2};
  // With private_use_width 2 the glyph takes 2 cells and " main" takes 5, giving 7.
  EXPECT_EQ(display_width("\xEE\x82\xB0 main", wide), 7u);
  EXPECT_EQ(display_width("\xF3\xB0\x80\x81", wide), 2u);
  EXPECT_EQ(display_width("\xE6\x97\xA5", wide), 2u);  // other characters keep their width
}

TEST(EscapeSequence, EndsAtItsTerminator) {
  // Lengths are in bytes and stop before the next character. A CSI ends at its final letter, an
  // OSC or DCS at ST or BEL, and a two-byte escape one byte after the ESC. An unfinished CSI ends
  // where the next ESC starts, so a CSI cut short before another escape is 4. An ESC followed by a
  // byte of 0x80 or more is the lone ESC, 1.
  const std::pair<std::string, std::size_t> cases[] = {
      {"\x1b[0mx", 4},
      {"\x1b[38;5;208mx", 11},
      {"\x1b[?25lx", 6},
      {"\x1b]8;;u\x1b\\x", 8},
      {"\x1b]8;;u\x07x", 7},
      {"\x1b[12\x1b[0m", 4},
      {"\x1b[12", 4},
      {"\x1b", 1},
      {"\x1b"
       "7x",
       2},
      {"\x1b(Bx", 3},
      {"\x1bP1;2q\x1b\\x", 8},
      {"\x1b\xC3\xA9", 1},
  };
  for (const auto& [text, length] : cases)
    EXPECT_EQ(escape_sequence_length(text), length) << testing::PrintToString(text);
}

// Row for cut_to_width: the input, the target width in cells, and the exact bytes expected back.
struct CutCase {
  const char* what;
  std::string text;
  std::size_t width;
  std::string expected;
};

TEST(CutToWidth, CutsWholeClustersAndClosesWhatItOpened) {
  // The ellipsis takes one cell, so "hello world" at width 5 keeps 4 letters. At width 3 or 4 only
  // one wide character (2 cells) fits beside the ellipsis, since a second would need 5. A style or
  // OSC 8 hyperlink still open at the cut gets its closer appended after the ellipsis; one already
  // closed gets nothing added.
  const CutCase cases[] = {
      {"fits", "hello", 5, "hello"},
      {"plain", "hello world", 5, "hell\xE2\x80\xA6"},
      {"nothing fits", "hello", 0, ""},
      {"only the ellipsis", "hello", 1, "\xE2\x80\xA6"},
      {"wide characters", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, "\xE6\x97\xA5\xE2\x80\xA6"},
      {"a wide character never half shown", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3, "\xE6\x97\xA5\xE2\x80\xA6"},
      {"combining marks stay with their letter",
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       2, "e\xCC\x81\xE2\x80\xA6"},
      {"a ZWJ sequence stays whole", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9xyz", 3,
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\xA6"},
      {"a flag stays whole", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 3,
       "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xE2\x80\xA6"},
      {"open style closed", "\x1b[1;31mhello\x1b[0m", 3, "\x1b[1;31mhe\xE2\x80\xA6\x1b[0m"},
      {"closed style left alone", "\x1b[31mab\x1b[0mcdef", 4, "\x1b[31mab\x1b[0mc\xE2\x80\xA6"},
      {"escape before the cut kept whole", "ab\x1b[38;5;208mcdef", 3, "ab\x1b[38;5;208m\xE2\x80\xA6\x1b[0m"},
      {"open hyperlink closed", "\x1b]8;;https://x\x1b\\abcdef\x1b]8;;\x1b\\", 3,
       "\x1b]8;;https://x\x1b\\ab\xE2\x80\xA6\x1b]8;;\x1b\\"},
      {"ill-formed bytes are characters", "\xFF\xFE\xFD", 2, "\xFF\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    std::string cut = cut_to_width(c.text, c.width);
    EXPECT_EQ(cut, c.expected) << c.what;
    // Whatever the expected bytes, a cut never measures wider than the width asked for.
    EXPECT_LE(display_width(cut), c.width) << c.what;
  }
}

// Every case of the Unicode Character Database's own grapheme break test, from
// the same release the tables were generated from.
TEST(Graphemes, BreakWhereTheUnicodeTestSays) {
  std::ifstream file(VEXEL_UNICODE_DATA_DIR "/auxiliary/GraphemeBreakTest.txt");
  ASSERT_TRUE(file) << "needs Debian's unicode-data package (scripts/install-deps.sh)";
  std::string line;
  // The file's first line names its Unicode version; if it differs from the generated tables, the
  // test is skipped, not failed.
  std::getline(file, line);
  if (line.find(unicode_tables::k_unicode_version) == std::string::npos)
    GTEST_SKIP() << "the installed test is not Unicode " << unicode_tables::k_unicode_version << ": " << line;
  std::size_t checked = 0;
  while (std::getline(file, line)) {
    // Everything from '#' on is a comment, so lines holding only a comment become empty and are
    // skipped.
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    // "÷ 0020 × 0308 ÷": the text, and the byte offsets of the breaks inside it.
    std::istringstream fields(line);
    std::string text, field;
    std::vector<std::size_t> expected;
    // The break marker records the byte length so far as a break offset, except the leading one at
    // offset 0. The no-break marker is skipped, and every other field is a hex code point appended
    // as UTF-8.
    while (fields >> field) {
      if (field == "\xC3\xB7") {
        if (!text.empty()) expected.push_back(text.size());
      } else if (field != "\xC3\x97") {
        append_utf8(text, static_cast<char32_t>(std::stoul(field, nullptr, 16)));
      }
    }
    std::vector<std::size_t> breaks;
    // Each next_grapheme call returns the length of one cluster starting at pos. The running ends
    // are the break offsets, the last being text.size(), which the trailing marker also records.
    for (std::size_t pos = 0; pos < text.size();) {
      pos += next_grapheme(text, pos, {}).length;
      breaks.push_back(pos);
    }
    EXPECT_EQ(breaks, expected) << line;
    ++checked;
  }
  // Keeps a file that yielded almost no rows from passing with nothing checked.
  EXPECT_GT(checked, 600u);
}

// Pathological input: one cluster of a million combining marks, a million
// escapes, an escape that never ends. Linear work answers at once.
TEST(DisplayWidth, LongTextIsOnePass) {
  std::string marks = "e";
  for (int i = 0; i < 1'000'000; ++i) marks += "\xCC\x81";
  // A million marks on one 'e' still form a single cluster of width 1.
  EXPECT_EQ(display_width(marks), 1u);
  // At width 2 the whole cluster plus the ellipsis fills it exactly, and "xyz" is dropped.
  EXPECT_EQ(cut_to_width(marks + "xyz", 2), marks + "\xE2\x80\xA6");
  std::string escapes;
  for (int i = 0; i < 1'000'000; ++i) escapes += "\x1b[1m";
  EXPECT_EQ(display_width(escapes + "ab"), 2u);
  // An OSC that never ends hides the 4,000,000 bytes after it, leaving only 'a'.
  EXPECT_EQ(display_width("a\x1b]" + std::string(4'000'000, 'x')), 1u);
}

}  // namespace
}  // namespace vexel
