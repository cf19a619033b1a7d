#include "text/display_width.hpp"

namespace vexel {
namespace {

constexpr char k_escape = '\x1b';
constexpr char k_bell = '\x07';
constexpr std::string_view k_reset = "\x1b[0m";
constexpr std::string_view k_link_end = "\x1b]8;;\x1b\\";

// Whether an SGR sequence leaves a style set: anything but a reset ("", "0").
bool sgr_opens(std::string_view sequence) {
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  return params.find_first_not_of("0;") != std::string_view::npos;
}

// Whether an OSC 8 sequence starts a link (a target) or ends one (none).
bool link_opens(std::string_view sequence) {
  std::size_t end = sequence.size() - (sequence.back() == k_bell ? 1 : 2);
  std::size_t target = sequence.find(';', 4);
  return target != std::string_view::npos && target + 1 < end;
}

}  // namespace

std::size_t escape_sequence_length(std::string_view text) {
  if (text.size() < 2) return text.size();
  const char kind = text[1];
  if (kind == '[') {
    // Parameter and intermediate bytes, then one final byte; anything else
    // (a control character) ends a broken sequence before it.
    for (std::size_t i = 2; i < text.size(); ++i) {
      auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x40 && byte <= 0x7E) return i + 1;
      if (byte < 0x20 || byte > 0x3F) return i;
    }
    return text.size();
  }
  if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
    for (std::size_t i = 2; i < text.size(); ++i) {
      if (text[i] == k_bell && kind == ']') return i + 1;
      if (text[i] == k_escape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    return text.size();
  }
  // Intermediate bytes, then a final byte (ESC ( B, ESC 7).
  std::size_t i = 1;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
  if (i < text.size() && text[i] >= 0x30 && text[i] <= 0x7E) ++i;
  return i;
}

bool TextUnits::next(TextUnit& unit) {
  if (m_pos >= m_text.size()) return false;
  std::string_view rest = m_text.substr(m_pos);
  if (rest[0] == k_escape) {
    unit = {rest.substr(0, escape_sequence_length(rest)), 0, true};
  } else {
    Grapheme grapheme = next_grapheme(m_text, m_pos, m_options);
    unit = {rest.substr(0, grapheme.length), grapheme.width, false};
  }
  m_pos += unit.bytes.size();
  return true;
}

std::size_t display_width(std::string_view text, WidthOptions options) {
  std::size_t width = 0;
  // Plain ASCII is most of a status line; it needs no cluster rules, except
  // where a combining character follows.
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    bool plain = byte >= 0x20 && byte < 0x7F;
    bool next_plain = pos + 1 >= text.size() || static_cast<unsigned char>(text[pos + 1]) < 0x80;
    if (plain && next_plain) {
      ++width;
      ++pos;
    } else if (byte == static_cast<unsigned char>(k_escape)) {
      pos += escape_sequence_length(text.substr(pos));
    } else {
      Grapheme grapheme = next_grapheme(text, pos, options);
      width += grapheme.width;
      pos += grapheme.length;
    }
  }
  return width;
}

std::string cut_to_width(std::string_view text, std::size_t width, WidthOptions options) {
  if (display_width(text, options) <= width) return std::string(text);
  if (width == 0) return {};
  std::string out;
  bool style_open = false, link_open = false;
  std::size_t used = 0;
  TextUnits units(text, options);
  for (TextUnit unit; units.next(unit);) {
    if (unit.escape) {
      if (unit.bytes.size() >= 3 && unit.bytes[1] == '[' && unit.bytes.back() == 'm')
        style_open = sgr_opens(unit.bytes);
      if (unit.bytes.starts_with("\x1b]8;")) link_open = link_opens(unit.bytes);
    } else if (used + unit.width > width - 1) {
      break;
    }
    used += unit.width;
    out += unit.bytes;
  }
  out += k_ellipsis;
  if (style_open) out += k_reset;
  if (link_open) out += k_link_end;
  return out;
}

}  // namespace vexel
