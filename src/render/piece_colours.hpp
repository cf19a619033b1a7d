#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/grapheme.hpp"

namespace vexel {

/// The background colours at the two ends of a rendered piece, as style
/// colour words ("blue", "236", "#ff8800"): where its first visible character
/// is drawn, and where its last one is. Absent where the terminal's own
/// background shows.
struct PieceBackgrounds {
  std::optional<std::string> first;
  std::optional<std::string> last;
};

/// Reads the SGR sequences of `text` (resets, 40-47, 100-107, 48;5;n,
/// 48;2;r;g;b, 49) to find its backgrounds. Linear in the length.
PieceBackgrounds piece_backgrounds(std::string_view text, WidthOptions options = {});

}  // namespace vexel
