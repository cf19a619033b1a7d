#pragma once

#include <cstddef>
#include <string_view>

namespace vexel {

/// How wide a terminal draws the glyphs of the private use areas: Nerd Font
/// and powerline icons live there, one cell in most fonts, two in some.
struct WidthOptions {
  unsigned private_use_width = 1;
};

/// One user-perceived character: an extended grapheme cluster.
struct Grapheme {
  std::size_t length = 0;  ///< bytes
  unsigned width = 0;      ///< terminal cells: 0, 1 or 2
};

/// The grapheme cluster that starts at `pos` of `text` (which may hold
/// ill-formed UTF-8: each bad sequence is a one-cell character of its own).
/// The cluster never reaches past an ESC byte, so escape sequences stay whole.
/// Width: 2 for East Asian Wide and Fullwidth characters and for emoji shown
/// as emoji (default emoji presentation, a VS16, a skin tone, a flag's pair of
/// regional indicators, a ZWJ sequence); 0 for a cluster of only combining,
/// format and zero-width characters; the private use width for private use
/// characters; otherwise 1. `pos` must be before the end of `text`.
Grapheme next_grapheme(std::string_view text, std::size_t pos, WidthOptions options);

}  // namespace vexel
