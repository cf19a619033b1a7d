#pragma once

#include <cstddef>
#include <cstdint>

namespace vexel::unicode_tables {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

struct CodePointClass {
  char32_t first;
  char32_t last;
  std::uint8_t value;
};

/// The Unicode version the tables were generated from, such as "15.0.0".
extern const char k_unicode_version[];

/// Sorted, disjoint ranges of the code points that are Alphabetic or Numeric
/// (general categories Nd, Nl, No).
extern const CodePointRange k_alphanumeric[];
extern const std::size_t k_alphanumeric_size;

/// Sorted, disjoint ranges of the code points whose display width is not 1:
/// value 0 (combining, format, control and default-ignorable characters) or 2
/// (East Asian Wide and Fullwidth, default emoji presentation).
extern const CodePointClass k_width[];
extern const std::size_t k_width_size;

/// Grapheme cluster break property values, in the order of the generator's
/// list (0, not listed, is "Other"); precomposed Hangul syllables are left
/// out, and Extended_Pictographic is a value of its own.
enum class GraphemeBreak : std::uint8_t {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regional_indicator,
  prepend,
  spacing_mark,
  l,
  v,
  t,
  extended_pictographic,
};
extern const CodePointClass k_grapheme_break[];
extern const std::size_t k_grapheme_break_size;

}  // namespace vexel::unicode_tables
