#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexel {

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

/// Length of the longest well-formed UTF-8 prefix of `bytes`: where the first
/// ill-formed sequence starts, or the whole length.
std::size_t valid_utf8_prefix(std::string_view bytes);

/// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
/// per maximal ill-formed subpart (the usual "lossy" decoding).
std::string utf8_lossy(std::string_view bytes);

/// Decodes the code point starting at `pos` of valid UTF-8 text and advances `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);

/// Decodes the code point starting at `pos` of any text and advances `pos`
/// past it; an ill-formed sequence reads as U+FFFD and is passed over by its
/// maximal ill-formed subpart, as `utf8_lossy` replaces it.
char32_t next_code_point_lossy(std::string_view text, std::size_t& pos);

/// Appends the UTF-8 encoding of `cp`.
void append_utf8(std::string& out, char32_t cp);

/// UTF-16 text, the form Windows hands out, as UTF-8. A lone surrogate (UTF-16
/// that is not Unicode) is encoded like a code point of its own (the form
/// called WTF-8): `is_valid_utf8` rejects the result, as it rejects every text
/// that is not Unicode, and `utf16_from_utf8` gives the original back.
std::string utf8_from_utf16(std::u16string_view text);

/// UTF-8 text, the form above included, as UTF-16. Every other byte that is
/// not part of well-formed UTF-8 becomes the lone surrogate U+DC80 + its value
/// (Python's "surrogateescape"): text that is not Unicode never turns into
/// Unicode on the way, and `utf8_from_utf16` gives text that is not UTF-8 back.
std::u16string utf16_from_utf8(std::string_view text);

/// Unicode White_Space property.
bool is_unicode_whitespace(char32_t cp);

/// Unicode Alphabetic or Numeric (Nd, Nl, No).
bool is_unicode_alphanumeric(char32_t cp);

/// `text` without leading and trailing Unicode white space.
std::string_view trim_unicode_whitespace(std::string_view text);

/// True when `text` is empty or only Unicode white space.
bool is_blank(std::string_view text);

/// The words of `text`, split at runs of Unicode white space.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

/// Number of code points in valid UTF-8 text.
std::size_t count_code_points(std::string_view text);

/// Lower-cases `text` for comparison with ASCII keywords. Full Unicode
/// lower-casing maps only two characters into ASCII letters: A-Z and the
/// KELVIN SIGN (U+212A, to "k"). Every other character lower-cases to
/// non-ASCII text, which can never match or complete an ASCII keyword, so it
/// is kept as it is; comparisons with ASCII words therefore give exactly the
/// result of full lower-casing without carrying the Unicode case tables.
std::string lower_for_keywords(std::string_view text);

}  // namespace vexel
