#include "text/visible_text.hpp"

#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr char k_hex[] = "0123456789abcdef";

void append_hex_byte(std::string& out, unsigned byte) {
  out += "\\x";
  out += k_hex[byte >> 4];
  out += k_hex[byte & 0xF];
}

bool acts_on_terminal(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void append_escape(std::string& out, char32_t cp) {
  switch (cp) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  if (cp < 0x80) {
    append_hex_byte(out, static_cast<unsigned>(cp));
    return;
  }
  std::string digits;
  for (char32_t rest = cp; rest != 0; rest >>= 4) digits.insert(digits.begin(), k_hex[rest & 0xF]);
  out += "\\u{" + digits + "}";
}

}  // namespace

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t valid = valid_utf8_prefix(text.substr(pos));
    const std::string_view run = text.substr(pos, valid);
    for (std::size_t at = 0; at < run.size();) {
      const std::size_t start = at;
      const char32_t cp = next_code_point(run, at);
      if (acts_on_terminal(cp)) {
        append_escape(out, cp);
      } else {
        out.append(run, start, at - start);
      }
    }
    pos += valid;
    // One ill-formed byte at a time: what follows it may be well-formed again.
    if (pos < text.size()) append_hex_byte(out, static_cast<unsigned char>(text[pos++]));
  }
  return out;
}

}  // namespace vexel
