#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// One piece of a line template.
struct LineToken {
  enum class Kind { text, styled_group, native, starship_prompt, passthrough };
  Kind kind;
  std::string text;   ///< literal text, group text, or module name (with its "vexel." prefix for natives)
  std::string style;  ///< style of a styled group

  bool operator==(const LineToken&) const = default;
};

/// Cuts a line template into tokens: literal text, `[text](style)` groups
/// (nothing inside them is interpreted), and `$name` tokens whose name runs to
/// the next white space, "$" or "[".
std::vector<LineToken> tokenize_line(std::string_view line_template);

/// The same tokens, handed to `visit` one at a time as they are cut, until
/// `visit` returns false. Linear in the template's length.
void for_each_line_token(std::string_view line_template, const std::function<bool(LineToken)>& visit);

/// The most module tokens (native, starship and `$starship_prompt`) and bytes
/// one status line renders, all its lines together; a token beyond either is
/// left out with everything after it, after one warning.
inline constexpr std::size_t k_max_status_modules = 256;
inline constexpr std::size_t k_max_status_bytes = 4 << 20;

/// One token's text: literal, styled, or what its module or starship gives.
std::string render_line_token(const LineToken& token, const Context& context, const VexelConfig& config);

/// The configured line templates: `format` cut at "$line_break", else `lines`.
std::vector<std::string> line_templates(const VexelConfig& config);

/// One line template rendered, within the bounds above; possibly empty.
std::string render_line(std::string_view line_template, const Context& context, const VexelConfig& config);

/// The configured status lines (`format` cut at "$line_break", else `lines`),
/// in template order, without the ones that render empty, within the bounds
/// above and the template work allowance of format.hpp, which it renews.
std::vector<std::string> render_lines(const Context& context, const VexelConfig& config);

}  // namespace vexel
