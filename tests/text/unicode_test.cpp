/*
 * Checks the text helpers: UTF-8 validity and lossy repair; conversions between UTF-8 and UTF-16
 * that carry non-Unicode bytes through; whitespace and alphanumeric tests by code point; keyword
 * lower-casing; and code point counting.
 */
#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vexel {
namespace {

TEST(Utf8, ValidityFollowsTheStandard) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("\xE2\x96\x88 \xF0\x9F\x92\xA4"));  // █ 💤
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));                      // overlong "/"
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));                  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));              // above U+10FFFF
  EXPECT_FALSE(is_valid_utf8("abc\xE2\x96"));                   // truncated
}

// Each maximal ill-formed subpart becomes one replacement character. A cut-short prefix of a
// three-byte sequence yields one, while two stray continuation bytes yield two, since neither can
// start a sequence.
TEST(Utf8, LossyDecodingReplacesEachMaximalBadSubpart) {
  EXPECT_EQ(utf8_lossy("ok"), "ok");
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xE2\x96"
                       "x"),
            "\xEF\xBF\xBD"
            "x");                                                 // one replacement for a cut sequence
  EXPECT_EQ(utf8_lossy("\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // two stray continuation bytes
}

TEST(Utf16, ConvertsBothWaysAndKeepsLoneSurrogates) {
  EXPECT_EQ(utf8_from_utf16(u"\u00E9\u65E5"), "\xC3\xA9\xE6\x97\xA5");  // é日
  EXPECT_EQ(utf8_from_utf16(u"\U0001F4A4"), "\xF0\x9F\x92\xA4");        // a surrogate pair
  // Well-formed text maps both ways. In the next case, each byte outside valid UTF-8 becomes the
  // low surrogate 0xDC00 plus that byte, so 0xFF becomes 0xDCFF.
  EXPECT_EQ(utf16_from_utf8("\xE6\x97\xA5\xF0\x9F\x92\xA4"), u"\u65E5\U0001F4A4");
  // Bytes that are not UTF-8 stay text that is not Unicode.
  EXPECT_EQ(utf16_from_utf8("a\xFF"
                            "b\xE2\x96"),
            (std::u16string{u'a', u'\xDCFF', u'b', u'\xDCE2', u'\xDC96'}));
  // That lone surrogate converts back as its three-byte encoding, which the validator rejects, so
  // escaped bytes never pass for UTF-8.
  EXPECT_FALSE(is_valid_utf8(utf8_from_utf16(utf16_from_utf8("\xFF"))));

  // Text that is not Unicode survives the trip and never passes for UTF-8.
  const std::u16string lone[] = {u"x\xD800", std::u16string(1, u'\xDC00') + u"y", {u'\xDC00', u'\xD800'}};
  // High, low and reversed lone surrogates each go to UTF-8 and come back unchanged.
  for (const auto& text : lone) {
    std::string utf8 = utf8_from_utf16(text);
    EXPECT_FALSE(is_valid_utf8(utf8));
    EXPECT_EQ(utf16_from_utf8(utf8), text);
  }
  // A lone 0xD800 encodes as the same three bytes the validity test above rejects as a surrogate.
  EXPECT_EQ(utf8_from_utf16(u"\xD800"), "\xED\xA0\x80");
}

TEST(UnicodeWhitespace, CoversTheWholeWhiteSpaceProperty) {
  // Each listed value, the ASCII controls 0x09 to 0x0D, space, and the non-ASCII ones, must count
  // as whitespace.
  for (char32_t cp : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x2028u,
                      0x2029u, 0x202Fu, 0x205Fu, 0x3000u})
    EXPECT_TRUE(is_unicode_whitespace(cp)) << std::hex << static_cast<std::uint32_t>(cp);
  // 0x00 and 0x1F are controls outside the property, and none of the other listed values is
  // whitespace either.
  for (char32_t cp : {0x00u, 0x1Fu, 0x200Bu, 0xFEFFu, 0x180Eu, 0x61u})
    EXPECT_FALSE(is_unicode_whitespace(cp)) << std::hex << static_cast<std::uint32_t>(cp);
  // Trimming removes non-ASCII whitespace at both ends but keeps the inner space.
  EXPECT_EQ(trim_unicode_whitespace("\xE3\x80\x80 x y\xC2\xA0\n"), "x y");
  // Any run of whitespace, ASCII or not, separates words, so three words remain.
  auto words = split_unicode_whitespace("bold\xE2\x80\x83red \t fg:blue");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1], "red");
  EXPECT_TRUE(is_blank(" \xE2\x80\xA8 "));
}

TEST(UnicodeAlphanumeric, KnowsLettersAndDigitsBeyondAscii) {
  // Letters and digits count in any script, including the non-ASCII values listed.
  for (char32_t cp : {U'a', U'Z', U'7', U'\u00E9', U'\u4E2D', U'\u0663', U'\u2167', U'\u00B2'})
    EXPECT_TRUE(is_unicode_alphanumeric(cp)) << std::hex << static_cast<std::uint32_t>(cp);
  for (char32_t cp : {U'_', U'.', U'%', U'\u20AC', U'\u2026', U'\u00B0', U'\U0001F4A4'})
    EXPECT_FALSE(is_unicode_alphanumeric(cp)) << std::hex << static_cast<std::uint32_t>(cp);
}

// ASCII capitals are lowered. A character whose lower case is an ASCII letter becomes that letter.
// The last input comes back byte for byte.
TEST(LowerForKeywords, MatchesFullLowerCasingAgainstAsciiWords) {
  EXPECT_EQ(lower_for_keywords("BOLD Red"), "bold red");
  EXPECT_EQ(lower_for_keywords("BLAC\xE2\x84\xAA"), "black");  // KELVIN SIGN lower-cases to k
  EXPECT_EQ(lower_for_keywords("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
}

TEST(CountCodePoints, CountsCharactersNotBytes) {
  // Nine bytes (two three-byte characters, then " 6%") count as 5 code points.
  EXPECT_EQ(count_code_points("\xE2\x96\x88\xE2\x96\x91 6%"), 5u);
  EXPECT_EQ(count_code_points(""), 0u);
}

}  // namespace
}  // namespace vexel
