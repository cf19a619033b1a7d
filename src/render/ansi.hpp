#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexel {

/// Wraps `text` in the ANSI SGR sequences that `style` asks for: flags
/// (bold, dimmed, italic, underline, blink, reverse, hidden, strikethrough),
/// `fg:`/`bg:` colours, named colours, `#rgb`, `#rrggbb` and palette numbers
/// 0-255. Words are case-insensitive; unknown words are ignored. Without any
/// usable word (or without a style) the text comes back unchanged.
std::string apply_style(std::string_view text, std::optional<std::string_view> style);

/// The SGR sequence that opens text styled with `style`, empty when the style
/// asks for nothing: `apply_style` is this, the text and `k_style_reset`.
std::string style_sequence(std::optional<std::string_view> style);

/// The sequence that ends styled text.
inline constexpr std::string_view k_style_reset = "\x1b[0m";

}  // namespace vexel
