/*
 * Text helpers for column reports. pad and fit_text count code points, not bytes or display cells,
 * and strip_escapes removes terminal escapes so that such counts see only the visible text.
 */
#include "commands/report_text.hpp"

#include "text/unicode.hpp"

namespace vexel {

std::string pad(std::string text, std::size_t width) {
  std::size_t length = count_code_points(text);
  if (length < width) text.append(width - length, ' ');
  return text;
}

std::string strip_escapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == ']') {
      // An operating-system command such as a hyperlink, up to its BEL or ESC and backslash.
      std::size_t j = i + 2;
      while (j < text.size() && text[j] != '\a' && text[j] != '\x1b') ++j;
      // i stops on the backslash of an ESC-backslash end, or on the BEL or lone ESC that ended the
      // scan, and the loop's ++i steps past it, so that character is dropped as well.
      i = j < text.size() && text[j] == '\x1b' && j + 1 < text.size() && text[j + 1] == '\\' ? j + 1 : j;
      continue;
    }
    // An ESC followed by anything other than '[' or ']' is dropped alone, and the next character
    // is kept.
    if (i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && !((text[j] >= 'A' && text[j] <= 'Z') || (text[j] >= 'a' && text[j] <= 'z'))) ++j;
      // With no letter, j reaches the end and the rest of the text is dropped.
      i = j;  // the letter itself is dropped too
    }
  }
  return out;
}

std::string fit_text(std::string_view text, std::size_t width) {
  // Width 0 returns the text whole, which also keeps width - 1 from wrapping around. Example:
  // "abcdef" at width 4 keeps "abc" and adds "…".
  if (width == 0 || count_code_points(text) <= width) return std::string(text);
  std::size_t pos = 0;
  for (std::size_t kept = 0; kept < width - 1; ++kept) next_code_point(text, pos);
  return std::string(text.substr(0, pos)) + "…";
}

}  // namespace vexel
