/*
 * UTF-8 helpers built around sequence_length, which checks one encoded character against the
 * well-formed byte ranges and reports how much of a bad sequence to skip. Validation, lossy repair
 * and lossy decoding all call it, while next_code_point decodes without checking. In
 * utf16_from_utf8, a lone surrogate written by utf8_from_utf16 reads back as the same UTF-16 unit,
 * and each other ill-formed byte becomes the unit 0xDC00 plus its value. The remaining functions
 * classify code points and trim, split, count or lowercase text.
 */
#include "text/unicode.hpp"

#include <algorithm>

#include "text/unicode_tables.hpp"

namespace vexel {
namespace {

constexpr char32_t k_replacement = 0xFFFD;

// Length of the well-formed sequence starting at `pos`, or 0 when the bytes
// there are ill-formed. `maximal` receives the length of the maximal
// ill-formed subpart, used for lossy decoding.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& maximal) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  // maximal starts at 1, so an invalid lead byte is skipped on its own.
  maximal = 1;
  if (lead < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // Bytes 0x80 to 0xC1 and from 0xF5 up cannot lead a sequence and fall through to return 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    // The narrowed second-byte ranges exclude overlong forms after E0 and F0, surrogates after ED,
    // and code points above U+10FFFF after F4.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (pos + i >= s.size()) return 0;
    unsigned char c = byte(pos + i);
    unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    if (c < min || c > max) return 0;
    // maximal grows with each accepted continuation byte, so a truncated sequence is replaced once
    // rather than byte by byte. For example, E2 82 followed by 'A' gives 0 with maximal 2.
    maximal = i + 1;
  }
  return need;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t pos = 0, maximal = 0;
  while (pos < bytes.size()) {
    // ASCII runs are most text; they need no decoding.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    std::size_t len = sequence_length(bytes, pos, maximal);
    // The result is the offset of the first ill-formed byte.
    if (len == 0) return pos;
    pos += len;
  }
  return pos;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0, maximal = 0;
  while (pos < bytes.size()) {
    std::size_t len = sequence_length(bytes, pos, maximal);
    if (len == 0) {
      // For example, the bytes C3 28 give U+FFFD and then '(', since maximal is 1.
      append_utf8(out, k_replacement);
      pos += maximal;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
  char32_t lead = byte(pos);
  if (lead < 0x80) {
    pos += 1;
    return lead;
  }
  // The branch is chosen by the lead byte alone, and continuation bytes are masked rather than
  // checked.
  if (lead < 0xE0 && pos + 1 < text.size()) {
    char32_t cp = ((lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F);
    pos += 2;
    return cp;
  }
  if (lead < 0xF0 && pos + 2 < text.size()) {
    char32_t cp = ((lead & 0x0F) << 12) | ((byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F);
    pos += 3;
    return cp;
  }
  if (pos + 3 < text.size()) {
    char32_t cp =
        ((lead & 0x07) << 18) | ((byte(pos + 1) & 0x3F) << 12) | ((byte(pos + 2) & 0x3F) << 6) | (byte(pos + 3) & 0x3F);
    pos += 4;
    return cp;
  }
  // Truncated input: callers only pass valid text, but never read past the end.
  pos = text.size();
  return k_replacement;
}

char32_t next_code_point_lossy(std::string_view text, std::size_t& pos) {
  // ASCII is returned directly. Any other sequence is validated first, and only a well-formed one
  // reaches next_code_point.
  if (static_cast<unsigned char>(text[pos]) < 0x80) return static_cast<char32_t>(text[pos++]);
  std::size_t maximal = 0;
  std::size_t len = sequence_length(text, pos, maximal);
  if (len == 0) {
    // A bad sequence consumes its maximal ill-formed subpart and yields one U+FFFD.
    pos += maximal;
    return k_replacement;
  }
  return next_code_point(text, pos);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, unit);  // a lone surrogate too, as its own three bytes
    }
  }
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0, maximal = 0;
  while (pos < text.size()) {
    std::size_t len = sequence_length(text, pos, maximal);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // A lone surrogate as utf8_from_utf16 writes it: ED A0..BF 80..BF.
    bool surrogate = len == 0 && byte(pos) == 0xED && pos + 2 < text.size() && byte(pos + 1) >= 0xA0 &&
                     byte(pos + 1) <= 0xBF && (byte(pos + 2) & 0xC0) == 0x80;
    if (surrogate) len = 3;
    if (len == 0) {
      // Each byte of an ill-formed subpart becomes its own unit, 0xDC00 plus the byte, so 0xFF
      // becomes 0xDCFF.
      for (std::size_t end = pos + maximal; pos < end; ++pos) out += static_cast<char16_t>(0xDC00 + byte(pos));
      continue;
    }
    std::size_t next = pos;
    char32_t cp =
        surrogate ? ((byte(pos + 1) & 0x3F) << 6 | (byte(pos + 2) & 0x3F) | 0xD000) : next_code_point(text, next);
    if (cp >= 0x10000) {
      // A code point above the BMP is split into a high and a low surrogate, which reverses the
      // combination in utf8_from_utf16.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    pos += len;
  }
  return out;
}

bool is_unicode_whitespace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The spaces U+2000 to U+200A are tested as one range.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool is_unicode_alphanumeric(char32_t cp) {
  // Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z', so one range test covers both cases.
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  const auto* begin = unicode_tables::k_alphanumeric;
  const auto* end = begin + unicode_tables::k_alphanumeric_size;
  const auto* it = std::upper_bound(begin, end, cp, [](char32_t c, const auto& r) { return c < r.first; });
  // Uses the same search as the grapheme tables: the last range starting at or before cp, then a
  // check against its end.
  return it != begin && cp <= (it - 1)->last;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    // Stops at the first code point that is not whitespace, so start always lies on a code-point
    // boundary.
    if (!is_unicode_whitespace(next_code_point(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the lead byte of the last code point.
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    std::size_t pos = lead;
    if (!is_unicode_whitespace(next_code_point(text, pos))) break;
    // Moving end to the lead byte drops the whole trailing code point, never part of one.
    end = lead;
  }
  return text.substr(start, end - start);
}

bool is_blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, word_start = std::string_view::npos;
  while (pos < text.size()) {
    std::size_t start = pos;
    bool space = is_unicode_whitespace(next_code_point(text, pos));
    // A word ends at the first whitespace after it, and a run of whitespace produces no empty
    // words.
    if (space && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, start - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = start;
    }
  }
  // A last word with no whitespace after it is added here.
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

std::size_t count_code_points(std::string_view text) {
  // Counts every byte that is not a continuation byte, one per lead byte, which for valid UTF-8
  // equals the number of code points.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string lower_for_keywords(std::string_view text) {
  static constexpr std::string_view k_kelvin = "\xE2\x84\xAA";  // U+212A
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (text.compare(i, k_kelvin.size(), k_kelvin) == 0) {
      out += 'k';
      i += k_kelvin.size() - 1;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vexel
