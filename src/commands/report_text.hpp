#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Text helpers of the reports that show rendered values in columns.
namespace vexel {

/// Pads to `width` characters (code points, not bytes); longer texts stay whole.
std::string pad(std::string text, std::size_t width);

/// Drops terminal escapes: every ESC, after "ESC[" everything up to the next
/// ASCII letter, and after "ESC]" everything up to its end.
std::string strip_escapes(std::string_view text);

/// At most `width` characters: a longer text keeps its first `width` - 1 and gains an ellipsis.
std::string fit_text(std::string_view text, std::size_t width);

}  // namespace vexel
