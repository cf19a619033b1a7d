#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/line_renderer.hpp"

/// The template scanners as they were before they were made linear: simple,
/// quadratic on hostile input, and the definition of the output the linear
/// ones must keep to the byte. The format fuzz target runs both on every input.
namespace vexel::fuzz::reference {

/// Searches "](" afresh from every "[".
std::vector<LineToken> tokenize_line(std::string_view line);

/// Styles a group by copying its rendered text when the group closes.
std::string render_format(std::string_view format, std::optional<std::string_view> value,
                          std::optional<std::string_view> symbol, std::optional<std::string_view> style);

/// Replaces every occurrence of `placeholder` in place, left to right.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value);

}  // namespace vexel::fuzz::reference
