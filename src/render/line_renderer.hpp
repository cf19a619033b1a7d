#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "render/layout.hpp"
#include "render/row_width.hpp"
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

/// What `$fill` stands for.
enum class FillToken {
  empty,        ///< empty text, after a warning (once per process)
  quiet_empty,  ///< empty text, without the warning
  flex,         ///< the `$vexel.flex` token
};

/// The same tokens, handed to `visit` one at a time as they are cut, until
/// `visit` returns false. Linear in the template's length.
void for_each_line_token(std::string_view line_template, const std::function<bool(LineToken)>& visit,
                         FillToken fill = FillToken::empty);

/// The most module tokens (native, starship and `$starship_prompt`) and bytes
/// one status line renders, all its lines together; a token beyond either is
/// left out with everything after it, after one warning.
inline constexpr std::size_t k_max_status_modules = 256;
inline constexpr std::size_t k_max_status_bytes = 4 << 20;

/// One token's text: literal, styled, or what its module or starship gives.
std::string render_line_token(const LineToken& token, const Context& context, const VexelConfig& config);

/// One line template rendered, within the bounds above; possibly empty.
std::string render_line(std::string_view line_template, const Context& context, const VexelConfig& config);

/// The line templates of `config`: `format` cut at "$line_break", else
/// `lines`; none when it has neither.
std::vector<std::string> line_templates(const VexelConfig& config);

/// The configured status lines (`format` cut at "$line_break", else `lines`),
/// in template order, without the ones that render empty, within the bounds
/// above and the template work allowance of format.hpp, which it renews. A
/// configuration that uses the layout has each line fitted to the width
/// (`columns`, the COLUMNS variable, unless it sets one), which may wrap it
/// into several.
std::vector<std::string> render_lines(const Context& context, const VexelConfig& config,
                                      std::optional<std::string_view> columns);

/// The same, with COLUMNS taken from the environment.
std::vector<std::string> render_lines(const Context& context, const VexelConfig& config);

/// How the lines of a configuration that uses the layout fit, for reports.
struct LayoutReport {
  RowWidth width;
  Overflow overflow = Overflow::drop;
  std::vector<FittedLine> lines;  ///< one for each template rendered, in order
};

/// Renders the lines as `render_lines` does and tells how each fitted;
/// nothing for a configuration that does not use the layout.
std::optional<LayoutReport> layout_report(const Context& context, const VexelConfig& config,
                                          std::optional<std::string_view> columns);

}  // namespace vexel
