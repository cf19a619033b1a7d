/*
 * Turns the vexel configuration into the settings for fitting a status line, and turns each
 * rendered template token into a layout item. `line_layout_for` first decides whether layout
 * applies: a [vexel.layout] table, any configured priority, or a layout token in a template. It
 * then resolves width, overflow, row count, private-use width, separator looks and priorities into
 * one `LineLayout`. `layout_item` maps each token to a piece, literal, separator or flex, and
 * `fit_rendered_line` passes the items to `fit_line` and logs, at debug level, what was left out
 * or cut. A width or overflow text that is not recognised falls back to a default after a warning.
 */
#include "render/line_layout.hpp"

#include <algorithm>
#include <limits>

#include "log.hpp"
#include "modules/registry.hpp"
#include "render/ansi.hpp"
#include "text/comma_separated.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::renderer";
constexpr std::string_view k_flex = "vexel.flex";
constexpr std::string_view k_separator = "vexel.sep";

LayoutItem separator_item(const SeparatorLook& look) {
  LayoutItem item;
  item.kind = LayoutItem::Kind::separator;
  item.text = look.text;
  item.style = look.style;
  item.from_neighbours = look.from_neighbours;
  item.at_edges = look.at_edges;
  return item;
}

// The look of a separator token; nothing for a variant with no table.
const SeparatorLook* find_look(std::string_view name, const LineLayout& layout) {
  if (name == k_separator) return &layout.separator;
  // Strips the "vexel.sep." prefix, so "vexel.sep.thin" looks up the variant "thin"; callers pass
  // only names that `is_layout_token_name` accepted.
  auto found = layout.variants.find(name.substr(k_separator.size() + 1));
  return found != layout.variants.end() ? &found->second : nullptr;
}

const SeparatorLook& separator_look(std::string_view name, const LineLayout& layout) {
  if (const SeparatorLook* look = find_look(name, layout)) return *look;
  log::warn(k_target, "vexel: no [vexel.sep." + std::string(name.substr(k_separator.size() + 1)) + "] table; $" +
                          std::string(name) + " looks like $vexel.sep");
  return layout.separator;
}

// Only keys that are set replace the base look's values; an unset key keeps what the base had.
SeparatorLook with_keys(SeparatorLook look, const SeparatorKeys& keys) {
  if (keys.text) look.text = *keys.text;
  if (keys.style) look.style = *keys.style;
  if (keys.from_neighbours) look.from_neighbours = *keys.from_neighbours;
  if (keys.at_edges) look.at_edges = *keys.at_edges;
  return look;
}

// Keeps configured 64-bit values inside int range, so a priority of 5000000000 becomes the int
// maximum instead of wrapping to some other number.
int clamped_priority(std::int64_t priority) {
  return static_cast<int>(
      std::clamp<std::int64_t>(priority, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A width that is no number: "auto" is COLUMNS; any other text is read as
// "auto" too, after a warning, so a typo never blanks the status line.
std::optional<std::int64_t> configured_width(const std::optional<LayoutWidth>& width) {
  if (!width) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&*width)) return *number;
  const std::string& text = std::get<std::string>(*width);
  if (text != "auto")
    log::warn(k_target,
              "vexel: [vexel.layout] width \"" + text + "\" is neither \"auto\" nor a number; using \"auto\"");
  return std::nullopt;
}

Overflow overflow_of(const std::optional<std::string>& name) {
  if (!name || *name == "drop") return Overflow::drop;
  if (*name == "wrap") return Overflow::wrap;
  if (*name == "truncate") return Overflow::truncate;
  if (*name == "none") return Overflow::none;
  log::warn(k_target, "vexel: unknown [vexel.layout] overflow \"" + *name + "\"; using \"drop\"");
  return Overflow::drop;
}

// A module table's own `priority` outranks the same name in [vexel.layout.priority].
void add_native_priorities(const VexelConfig& config, std::map<std::string, int, std::less<>>& priorities) {
  // `insert_or_assign` overwrites entries already placed from [vexel.layout.priority], which
  // `line_layout_for` adds first; this order is what lets the module table win.
  for (std::string_view name : NATIVE_MODULE_NAMES)
    if (auto priority = configured_priority(name, config))
      priorities.insert_or_assign(std::string(name), clamped_priority(*priority));
}

}  // namespace

LayoutOptions LineLayout::options() const {
  LayoutOptions options;
  options.width = width.cells;
  options.overflow = overflow;
  options.max_lines = max_lines;
  options.text = text;
  return options;
}

int LineLayout::priority(std::string_view token_name) const {
  auto found = priorities.find(token_name);
  // Names without a configured priority get the built-in default, so essential tokens still rank
  // high.
  return found != priorities.end() ? found->second : default_priority(token_name);
}

int default_priority(std::string_view token_name) {
  constexpr std::string_view k_essential[] = {"vexel.model", "vexel.model.display_name",  "vexel.model.id",
                                              "vexel.cost",  "vexel.cost.total_cost_usd", "vexel.context_bar"};
  for (std::string_view name : k_essential)
    if (token_name == name) return 100;
  return k_default_priority;
}

bool is_layout_token_name(std::string_view name) {
  // Accepts "vexel.flex", "vexel.sep" and "vexel.sep.X" with a non-empty X; "vexel.sep." alone and
  // "vexel.separator" fail the length or dot test.
  return name == k_flex || name == k_separator ||
         (name.size() > k_separator.size() + 1 && name.starts_with(k_separator) && name[k_separator.size()] == '.');
}

bool templates_use_layout(const std::vector<std::string>& templates) {
  bool found = false;
  for (const std::string& line_template : templates) {
    // Every layout token spells one of these names. Most configurations have
    // neither, and looking for them costs far less than reading the tokens.
    if (line_template.find(k_separator) == std::string::npos && line_template.find(k_flex) == std::string::npos)
      continue;
    // `$fill` alone does not turn the layout on, and its warning belongs to
    // the render.
    for_each_line_token(
        line_template,
        [&](const LineToken& token) {
          // `found` is reassigned for every token, and returning false stops the walk, so it ends
          // true only when the walk stopped on a layout token.
          found = token.kind == LineToken::Kind::native && is_layout_token_name(token.text);
          return !found;
        },
        FillToken::quiet_empty);
    if (found) return true;
  }
  return false;
}

bool config_uses_layout(const VexelConfig& config, const std::vector<std::string>& templates) {
  return config.layout || any_priority_configured(config) || templates_use_layout(templates);
}

std::optional<LineLayout> line_layout_for(const VexelConfig& config, const std::vector<std::string>& templates,
                                          std::optional<std::string_view> columns) {
  // Layout is off unless one of the three triggers holds, even if a width could be resolved.
  if (!config_uses_layout(config, templates)) return std::nullopt;
  LineLayout layout;
  // A missing [vexel.layout] table reads as all defaults.
  const LayoutConfig settings = config.layout.value_or(LayoutConfig{});
  layout.width =
      resolve_row_width(configured_width(settings.width), settings.margin.value_or(k_default_margin), columns);
  layout.overflow = overflow_of(settings.overflow);
  // `fit_line` treats 0 rows as 1 when wrapping.
  layout.max_lines = settings.max_lines.value_or(3);
  // Only one and two cells are drawn by any font; anything else is taken as two.
  if (settings.private_use_width) layout.text.private_use_width = *settings.private_use_width <= 1 ? 1 : 2;
  // Set only when a [vexel.layout] table exists, not when layout was switched on by priorities or
  // layout tokens alone.
  layout.fill_is_flex = config.layout.has_value();
  if (config.sep) {
    layout.separator = with_keys(layout.separator, *config.sep);
    for (const auto& [name, keys] : config.sep->variants)
      layout.variants.emplace(name, with_keys(layout.separator, keys));
  }
  if (settings.priority)
    for (const auto& [name, priority] : *settings.priority) layout.priorities.emplace(name, clamped_priority(priority));
  // Must run after the [vexel.layout.priority] entries are emplaced so that module-table
  // priorities replace them.
  add_native_priorities(config, layout.priorities);
  return layout;
}

std::string layout_token_text(std::string_view name, const LineLayout& layout) {
  // Flex has no text of its own; `fit_line` supplies its spaces from the free width.
  if (name == k_flex) return {};
  const SeparatorLook* look = find_look(name, layout);
  // An unknown variant falls back to the base text here without the warning that `separator_look`
  // gives.
  return (look ? *look : layout.separator).text;
}

LayoutItem layout_item(const LineToken& token, std::string rendered, const LineLayout& layout) {
  using Kind = LineToken::Kind;
  switch (token.kind) {
    case Kind::text:
      return LayoutItem::literal(std::move(rendered));
    case Kind::styled_group:
      // A styled group is named by its source form, such as "[text](bold)", and keeps the default
      // priority.
      return LayoutItem::piece(std::move(rendered), "[" + token.text + "](" + token.style + ")");
    case Kind::native:
      if (token.text == k_flex) return LayoutItem::flex();
      if (is_layout_token_name(token.text)) return separator_item(separator_look(token.text, layout));
      // Native tokens that are neither flex nor a separator render as ordinary pieces.
      [[fallthrough]];
    case Kind::passthrough:
      return LayoutItem::piece(std::move(rendered), "$" + token.text, layout.priority(token.text));
    case Kind::starship_prompt:
      return LayoutItem::piece(std::move(rendered), "$starship_prompt", layout.priority("starship_prompt"));
  }
  // A kind outside the listed enumerators is kept as literal text.
  return LayoutItem::literal(std::move(rendered));
}

FittedLine fit_rendered_line(const std::vector<LayoutItem>& items, const LineLayout& layout, std::size_t line_number) {
  FittedLine fitted = fit_line(items, layout.options());
  // `natural_width` is the line's width with nothing left out, compared here with the row's cells;
  // the message is built only when pieces were dropped or a row was cut.
  if (!fitted.dropped.empty() || fitted.cut) {
    std::string message = "vexel: line " + std::to_string(line_number) + " takes " +
                          std::to_string(fitted.natural_width) + " cells of " + std::to_string(*layout.width.cells);
    if (!fitted.dropped.empty()) message += "; left out " + comma_separated(fitted.dropped);
    if (fitted.cut) message += "; cut with an ellipsis";
    log::debug(k_target, message);
  }
  return fitted;
}

}  // namespace vexel
