/*
 * Finds the background colour under the first and last visible characters of a rendered piece by
 * walking its units in order and replaying each SGR escape into one running background. apply_sgr
 * reads a parameter list through next_parameter and hands codes 38, 48 and 58 to extended_colour,
 * so their sub-parameters are consumed and never read as codes of their own. Only an escape unit
 * whose second byte is "[" and whose last byte is "m" changes the state, and zero-width units are
 * skipped.
 */
#include "render/piece_colours.hpp"

#include <array>
#include <charconv>
#include <cstdio>

#include "text/display_width.hpp"

namespace vexel {
namespace {

// Indexed by the code minus 40, so 41 reads as "red".
constexpr std::array<std::string_view, 8> k_named = {"black", "red",    "green", "yellow",
                                                     "blue",  "purple", "cyan",  "white"};

// The next number of an SGR parameter list, which separates with ";" or ":";
// an empty field reads as 0.
std::optional<unsigned> next_parameter(std::string_view& params) {
  if (params.empty()) return std::nullopt;
  std::size_t end = params.find_first_of(";:");
  std::string_view field = params.substr(0, end);
  // With no separator left, the whole rest is consumed, so the next call returns nothing and ends
  // the loop in apply_sgr.
  params.remove_prefix(end == std::string_view::npos ? params.size() : end + 1);
  unsigned value = 0;
  if (!field.empty() && std::from_chars(field.data(), field.data() + field.size(), value).ec != std::errc{})
    return 1000;  // no colour code: read past it
  return value;
}

// An extended colour after 38, 48 or 58: "5;n" or "2;r;g;b". Consumed either
// way, so its numbers are never read as codes of their own.
std::optional<std::string> extended_colour(std::string_view& params) {
  auto kind = next_parameter(params);
  if (kind == 5u) {
    auto index = next_parameter(params);
    if (index && *index <= 255) return std::to_string(*index);
    return std::nullopt;
  }
  if (kind == 2u) {
    auto red = next_parameter(params), green = next_parameter(params), blue = next_parameter(params);
    if (!red || !green || !blue || *red > 255 || *green > 255 || *blue > 255) return std::nullopt;
    char word[8];
    // For example, 2;255;136;0 gives "#ff8800".
    std::snprintf(word, sizeof word, "#%02x%02x%02x", *red, *green, *blue);
    return std::string(word);
  }
  return std::nullopt;
}

void apply_sgr(std::string_view params, std::optional<std::string>& background) {
  // An empty parameter list resets the background.
  if (params.empty()) {
    background.reset();
    return;
  }
  while (auto code = next_parameter(params)) {
    if (*code == 0 || *code == 49) {
      background.reset();
    } else if (*code >= 40 && *code <= 47) {
      background = std::string(k_named[*code - 40]);
    } else if (*code >= 100 && *code <= 107) {
      background = std::to_string(*code - 100 + 8);  // the bright colours are palette 8-15
    } else if (*code == 48) {
      // An unknown or out-of-range extended form clears the background, because extended_colour
      // then returns nothing.
      background = extended_colour(params);
    } else if (*code == 38 || *code == 58) {
      extended_colour(params);
    }
  }
}

}  // namespace

PieceBackgrounds piece_backgrounds(std::string_view text, WidthOptions options) {
  PieceBackgrounds ends;
  std::optional<std::string> background;
  bool seen_visible = false;
  TextUnits units(text, options);
  for (TextUnit unit; units.next(unit);) {
    if (unit.escape) {
      if (unit.bytes.size() >= 3 && unit.bytes[1] == '[' && unit.bytes.back() == 'm')
        apply_sgr(unit.bytes.substr(2, unit.bytes.size() - 3), background);
      continue;
    }
    if (unit.width == 0) continue;
    // first is taken only at the first visible character, while last is overwritten at each one,
    // so it ends at the final one.
    if (!seen_visible) ends.first = background;
    seen_visible = true;
    ends.last = background;
  }
  return ends;
}

}  // namespace vexel
