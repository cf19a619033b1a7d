#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/layout.hpp"
#include "render/line_renderer.hpp"
#include "render/row_width.hpp"

/// Between the line renderer and the layout engine: which configurations lay
/// their lines out, and the layout item each rendered token becomes.
namespace vexel {

/// How a separator token looks.
struct SeparatorLook {
  std::string text = " \xC2\xB7 ";  // " · "
  std::string style;
  bool from_neighbours = false;
  bool at_edges = false;
};

/// What a configuration that uses the layout says about fitting its lines.
struct LineLayout {
  RowWidth width;
  Overflow overflow = Overflow::drop;
  std::size_t max_lines = 3;
  WidthOptions text;
  SeparatorLook separator;                                     ///< `$vexel.sep`
  std::map<std::string, SeparatorLook, std::less<>> variants;  ///< `$vexel.sep.<name>`
  /// Priorities by token name without its "$" ("vexel.cost", "git_branch");
  /// a token not listed has `default_priority`.
  std::map<std::string, int, std::less<>> priorities;
  bool fill_is_flex = false;  ///< `$fill` means `$vexel.flex`

  LayoutOptions options() const;
  int priority(std::string_view token_name) const;
};

/// The priority a token has when its configuration sets none: 100 for the
/// model, the cost and the context bar, the pieces a status line is for;
/// `k_default_priority` for the others.
int default_priority(std::string_view token_name);

/// Whether a native token name is the layout's own rather than a module's:
/// vexel.flex, vexel.sep or vexel.sep.<name>.
bool is_layout_token_name(std::string_view name);

/// Whether any of the templates holds a `$vexel.sep` or `$vexel.flex` token.
bool templates_use_layout(const std::vector<std::string>& templates);

/// Whether a configuration lays its lines out: it has a [vexel.layout] table,
/// a `priority` key or a layout token in its templates.
bool config_uses_layout(const VexelConfig& config, const std::vector<std::string>& templates);

/// The layout of a configuration that uses it, or nothing: that
/// configuration's lines are rendered as they are written.
std::optional<LineLayout> line_layout_for(const VexelConfig& config, const std::vector<std::string>& templates,
                                          std::optional<std::string_view> columns);

/// The text a layout token stands for before it is laid out: a separator's.
std::string layout_token_text(std::string_view name, const LineLayout& layout);

/// The item a token becomes, given what it rendered: literal text stays
/// literal, style groups and module tokens are pieces with their priority,
/// the layout's own tokens are flex and separators (a separator variant that
/// is not configured looks like `$vexel.sep`, after a warning).
LayoutItem layout_item(const LineToken& token, std::string rendered, const LineLayout& layout);

/// One rendered line fitted; what is left out or cut is reported at debug
/// level, the line named by its number.
FittedLine fit_rendered_line(const std::vector<LayoutItem>& items, const LineLayout& layout, std::size_t line_number);

}  // namespace vexel
