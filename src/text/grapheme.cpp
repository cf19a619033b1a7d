/*
 * Splits UTF-8 text into extended grapheme clusters and measures each cluster's terminal width.
 * Properties and widths of code points come from the generated range tables by binary search.
 * next_grapheme decodes code points lossily and classifies each one. It then joins the following
 * code point under a subset of the break rules: CR LF, controls, Hangul, extenders, prepend, emoji
 * ZWJ sequences and regional-indicator pairs. The width starts from the first code point that has
 * one and is raised to 2 for emoji presentation or a flag pair.
 */
#include "text/grapheme.hpp"

#include <algorithm>

#include "text/unicode.hpp"
#include "text/unicode_tables.hpp"

namespace vexel {
namespace {

using unicode_tables::GraphemeBreak;

constexpr char k_escape = '\x1b';

const unicode_tables::CodePointClass* find_class(const unicode_tables::CodePointClass* table, std::size_t size,
                                                 char32_t cp) {
  const auto* end = table + size;
  // The tables are ranges sorted by their first code point. upper_bound finds the first range
  // starting after cp, so the range before it is the only candidate, and cp must also be within
  // that range's last. With ranges 10..20 and 30..40, cp 25 lands after the first range but beyond
  // its last, so nothing is found.
  const auto* it = std::upper_bound(table, end, cp, [](char32_t c, const auto& r) { return c < r.first; });
  if (it == table || cp > (it - 1)->last) return nullptr;
  return it - 1;
}

// Precomposed Hangul syllables follow a fixed pattern: every 28th is a
// leading consonant and a vowel (LV), the others add a final (LVT).
constexpr char32_t k_hangul_first = 0xAC00, k_hangul_last = 0xD7A3;
enum class Hangul { none, lv, lvt };

struct Properties {
  GraphemeBreak kind = GraphemeBreak::other;
  Hangul syllable = Hangul::none;
};

Properties properties(char32_t cp) {
  // Printable ASCII has no break property and skips the table search, which is the common case.
  if (cp >= 0x20 && cp < 0x7F) return {};
  if (cp >= k_hangul_first && cp <= k_hangul_last)
    return {GraphemeBreak::other, (cp - k_hangul_first) % 28 == 0 ? Hangul::lv : Hangul::lvt};
  const auto* found = find_class(unicode_tables::k_grapheme_break, unicode_tables::k_grapheme_break_size, cp);
  return {found ? static_cast<GraphemeBreak>(found->value) : GraphemeBreak::other, Hangul::none};
}

bool is_private_use(char32_t cp) {
  return (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xF0000 && cp <= 0xFFFFD) || (cp >= 0x100000 && cp <= 0x10FFFD);
}

unsigned code_point_width(char32_t cp, WidthOptions options) {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  if (is_private_use(cp)) return options.private_use_width;
  const auto* found = find_class(unicode_tables::k_width, unicode_tables::k_width_size, cp);
  // A code point missing from the width table is one cell.
  return found ? found->value : 1;
}

bool is_control(GraphemeBreak kind) {
  return kind == GraphemeBreak::control || kind == GraphemeBreak::cr || kind == GraphemeBreak::lf;
}

// Hangul jamo and syllables that continue a syllable block.
bool joins_hangul(const Properties& before, const Properties& after) {
  bool after_l = after.kind == GraphemeBreak::l, after_v = after.kind == GraphemeBreak::v,
       after_t = after.kind == GraphemeBreak::t, after_syllable = after.syllable != Hangul::none;
  if (before.kind == GraphemeBreak::l) return after_l || after_v || after_syllable;
  if (before.kind == GraphemeBreak::v || before.syllable == Hangul::lv) return after_v || after_t;
  if (before.kind == GraphemeBreak::t || before.syllable == Hangul::lvt) return after_t;
  return false;
}

bool is_keycap_base(char32_t cp) { return (cp >= '0' && cp <= '9') || cp == '#' || cp == '*'; }

}  // namespace

Grapheme next_grapheme(std::string_view text, std::size_t pos, WidthOptions options) {
  const std::size_t start = pos;
  const char32_t base = next_code_point_lossy(text, pos);
  Properties before = properties(base);
  unsigned width = code_point_width(base, options);
  const bool pictographic = before.kind == GraphemeBreak::extended_pictographic;
  bool emoji = false;
  // Extended_Pictographic Extend* ZWJ: the next pictograph joins the cluster.
  bool pictograph_run = pictographic, pictograph_joiner = false;
  unsigned regional_indicators = before.kind == GraphemeBreak::regional_indicator ? 1 : 0;

  while (pos < text.size() && text[pos] != k_escape) {
    std::size_t next = pos;
    const char32_t cp = next_code_point_lossy(text, next);
    const Properties after = properties(cp);
    bool join;
    // CR LF is one cluster even though both are controls, so this test must come before the
    // control rule.
    if (before.kind == GraphemeBreak::cr && after.kind == GraphemeBreak::lf) {
      join = true;
    } else if (is_control(before.kind) || is_control(after.kind)) {
      join = false;
    } else if (joins_hangul(before, after) || after.kind == GraphemeBreak::extend || after.kind == GraphemeBreak::zwj ||
               after.kind == GraphemeBreak::spacing_mark || before.kind == GraphemeBreak::prepend) {
      join = true;
    } else if (after.kind == GraphemeBreak::extended_pictographic) {
      // A pictograph joins only right after a ZWJ that itself followed a pictograph, possibly with
      // extenders in between.
      join = before.kind == GraphemeBreak::zwj && pictograph_joiner;
    } else if (after.kind == GraphemeBreak::regional_indicator) {
      // Indicators pair up. With an odd count so far the next one completes a flag, and with an
      // even count a third indicator starts a new cluster.
      join = regional_indicators % 2 == 1 && before.kind == GraphemeBreak::regional_indicator;
    } else {
      join = false;
    }
    if (!join) break;

    // These are updated after the join, so the next iteration sees whether the ZWJ just taken
    // continues a pictograph run.
    pictograph_joiner = pictograph_run && after.kind == GraphemeBreak::zwj;
    pictograph_run =
        after.kind == GraphemeBreak::extended_pictographic || (pictograph_run && after.kind == GraphemeBreak::extend);
    if (after.kind == GraphemeBreak::regional_indicator) ++regional_indicators;
    // VS16 asks for emoji presentation; a skin tone implies it.
    if (cp == 0xFE0F && (pictographic || is_keycap_base(base))) emoji = true;
    if (cp >= 0x1F3FB && cp <= 0x1F3FF && pictographic) emoji = true;
    // A cluster that starts with zero-width characters is as wide as the
    // first one that is not (a prepended mark, a Hangul filler).
    if (width == 0) width = code_point_width(cp, options);
    before = after;
    pos = next;
  }
  // Two regional indicators make a flag, which is forced to 2 cells whatever the table gives each
  // one.
  if (emoji || regional_indicators >= 2) width = 2;
  return {pos - start, width};
}

}  // namespace vexel
