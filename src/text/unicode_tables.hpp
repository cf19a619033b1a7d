#pragma once

#include <cstddef>

namespace vexel::unicode_tables {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

/// Sorted, disjoint ranges of the code points that are Alphabetic or Numeric
/// (general categories Nd, Nl, No).
extern const CodePointRange k_alphanumeric[];
extern const std::size_t k_alphanumeric_size;

}  // namespace vexel::unicode_tables
