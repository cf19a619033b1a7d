/*
 * Turns a style string into an ANSI SGR sequence and wraps text in it. style_sequence splits the
 * style at Unicode whitespace and lower-cases each word. Each word becomes a flag, a bg: or fg:
 * colour, or a bare colour taken as the foreground. parse_colour reads names, #rgb, #rrggbb and
 * palette numbers, and append_colour writes each colour in its SGR form. Flags come first in code
 * order, then the background, then the foreground; apply_style adds the text and a reset.
 */
#include "render/ansi.hpp"

#include <array>
#include <cstdint>
#include <variant>

#include "text/unicode.hpp"

namespace vexel {
namespace {

struct NamedColour {
  int index;  ///< 0 black … 7 white; the SGR code is 30 + index (40 + index for backgrounds)
};
// An entry of the 256-colour palette, 0 to 255, written as 38;5;n or 48;5;n.
struct PaletteColour {
  int index;
};
// A 24-bit colour, each part 0 to 255, written as 38;2;r;g;b or 48;2;r;g;b.
struct RgbColour {
  int r, g, b;
};
using Colour = std::variant<NamedColour, PaletteColour, RgbColour>;

// Returns -1 for any non-hex character, which makes parse_colour give no colour.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // words are lower-cased before they get here
}

// `word` is already lower-cased.
std::optional<Colour> parse_colour(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, int>, 9> k_names{{{"black", 0},
                                                                            {"red", 1},
                                                                            {"green", 2},
                                                                            {"yellow", 3},
                                                                            {"blue", 4},
                                                                            {"purple", 5},
                                                                            {"magenta", 5},
                                                                            {"cyan", 6},
                                                                            {"white", 7}}};
  // "purple" and "magenta" both give index 5.
  for (auto [name, index] : k_names)
    if (word == name) return NamedColour{index};

  if (word.starts_with('#')) {
    std::string_view hex = word.substr(1);
    std::array<int, 6> d{};
    // The length is checked before the loop, so at most six digits are stored in d.
    if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
    for (std::size_t i = 0; i < hex.size(); ++i)
      if ((d[i] = hex_digit(hex[i])) < 0) return std::nullopt;
    // In the short form each digit is repeated: #f80 gives 15*17 = 255, 8*17 = 136 and 0, as
    // #ff8800 does.
    if (hex.size() == 3) return RgbColour{d[0] * 17, d[1] * 17, d[2] * 17};
    return RgbColour{d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
  }

  // A palette number has an optional plus sign and decimal digits only. "+" alone gives nothing,
  // and leading zeros are allowed ("007" is 7). The value is refused as soon as it passes 255, so
  // a long digit string cannot overflow.
  std::string_view digits = word.starts_with('+') ? word.substr(1) : word;
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 255) return std::nullopt;
  }
  return PaletteColour{value};
}

// Which of a cell's two colours an SGR code sets.
enum class ColourLayer { foreground, background };

void append_colour(std::string& codes, const Colour& colour, ColourLayer layer) {
  const bool background = layer == ColourLayer::background;
  // Codes already written are separated from this one by ';'.
  if (!codes.empty()) codes += ';';
  if (auto* named = std::get_if<NamedColour>(&colour)) {
    codes += std::to_string((background ? 40 : 30) + named->index);
  } else if (auto* palette = std::get_if<PaletteColour>(&colour)) {
    codes += background ? "48;5;" : "38;5;";
    codes += std::to_string(palette->index);
  } else {
    const auto& rgb = std::get<RgbColour>(colour);
    codes += background ? "48;2;" : "38;2;";
    codes += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
  }
}

}  // namespace

std::string style_sequence(std::optional<std::string_view> style) {
  // No style or a blank one gives no sequence.
  if (!style || is_blank(*style)) return {};

  // Flags in SGR code order: bold 1, dimmed 2, italic 3, underline 4, blink 5, reverse 7, hidden 8, strikethrough 9.
  static constexpr std::array<std::pair<std::string_view, int>, 8> k_flags{{{"bold", 1},
                                                                            {"dimmed", 2},
                                                                            {"italic", 3},
                                                                            {"underline", 4},
                                                                            {"blink", 5},
                                                                            {"reverse", 7},
                                                                            {"hidden", 8},
                                                                            {"strikethrough", 9}}};
  std::array<bool, k_flags.size()> flags{};
  std::optional<Colour> foreground, background;

  // A later colour replaces an earlier one of the same layer; a word that does not parse leaves
  // the earlier colour in place.
  for (std::string_view raw : split_unicode_whitespace(*style)) {
    std::string word = lower_for_keywords(raw);
    bool is_flag = false;
    for (std::size_t i = 0; i < k_flags.size(); ++i) {
      // A word that matches a flag is never also tried as a colour.
      if (word == k_flags[i].first) flags[i] = is_flag = true;
    }
    if (is_flag) continue;
    if (word.starts_with("bg:")) {
      if (auto colour = parse_colour(std::string_view(word).substr(3))) background = colour;
    } else if (word.starts_with("fg:")) {
      if (auto colour = parse_colour(std::string_view(word).substr(3))) foreground = colour;
    } else if (auto colour = parse_colour(word)) {
      foreground = colour;
    }
  }

  std::string codes;
  for (std::size_t i = 0; i < k_flags.size(); ++i) {
    if (!flags[i]) continue;
    if (!codes.empty()) codes += ';';
    // Each flag code is a single digit, so it is written as one character.
    codes += static_cast<char>('0' + k_flags[i].second);
  }
  // Example: "Bold fg:#f80 bg:4" gives ESC[1;48;5;4;38;2;255;136;0m, with flags first, then the
  // background, then the foreground.
  if (background) append_colour(codes, *background, ColourLayer::background);
  if (foreground) append_colour(codes, *foreground, ColourLayer::foreground);
  // A style made only of unknown words gives no sequence, so the text stays bare.
  if (codes.empty()) return {};
  return "\x1b[" + codes + 'm';
}

std::string apply_style(std::string_view text, std::optional<std::string_view> style) {
  std::string out = style_sequence(style);
  if (out.empty()) return std::string(text);
  // The sequence, the text and the reset are sized once, so appending them does not reallocate.
  out.reserve(out.size() + text.size() + k_style_reset.size());
  out += text;
  out += k_style_reset;
  return out;
}

}  // namespace vexel
