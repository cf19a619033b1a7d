#pragma once

#include <cstddef>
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

/// The longest address `hyperlink` writes.
inline constexpr std::size_t k_max_link_bytes = 2048;

/// `text` as an OSC 8 hyperlink to `url`, or nothing when `url` is not fit to
/// be written to a terminal: only an https address of printable ASCII (no
/// controls, blanks or escapes) of at most `k_max_link_bytes`.
std::optional<std::string> hyperlink(std::string_view text, std::string_view url);

/// The sequence that ends styled text.
inline constexpr std::string_view k_style_reset = "\x1b[0m";

}  // namespace vexel
