#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/grapheme.hpp"

namespace vexel {

/// Length of the terminal escape sequence at the start of `text`, which must
/// begin with ESC: a CSI sequence (SGR included) up to its final byte, a
/// string sequence (OSC, such as an OSC 8 hyperlink, DCS, SOS, PM, APC) up to
/// its BEL or ST terminator, otherwise ESC, intermediate bytes and a final
/// byte. A sequence the text ends inside runs to the end.
std::size_t escape_sequence_length(std::string_view text);

/// One step through rendered text: an escape sequence or a grapheme cluster.
struct TextUnit {
  std::string_view bytes;
  unsigned width = 0;  ///< terminal cells; 0 for an escape sequence
  bool escape = false;
};

/// Steps through rendered text unit by unit, once, from the start.
class TextUnits {
 public:
  explicit TextUnits(std::string_view text, WidthOptions options = {}) : m_text(text), m_options(options) {}

  /// The next unit, or false at the end.
  bool next(TextUnit& unit);

 private:
  std::string_view m_text;
  WidthOptions m_options;
  std::size_t m_pos = 0;
};

/// How many terminal cells `text` takes: escape sequences count 0, grapheme
/// clusters as `next_grapheme` measures them. Linear in the length.
std::size_t display_width(std::string_view text, WidthOptions options = {});

/// The ellipsis put where text was cut.
inline constexpr std::string_view k_ellipsis = "\xE2\x80\xA6";

/// `text` when it takes at most `width` cells. Otherwise its longest prefix of
/// whole grapheme clusters and whole escape sequences that leaves one cell,
/// then "…", then a reset for a style or hyperlink the prefix left open; empty
/// for a width of 0.
std::string cut_to_width(std::string_view text, std::size_t width, WidthOptions options = {});

}  // namespace vexel
