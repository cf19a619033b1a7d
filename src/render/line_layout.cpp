#include "render/line_layout.hpp"

#include "log.hpp"
#include "render/ansi.hpp"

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
  auto found = layout.variants.find(name.substr(k_separator.size() + 1));
  return found != layout.variants.end() ? &found->second : nullptr;
}

const SeparatorLook& separator_look(std::string_view name, const LineLayout& layout) {
  if (const SeparatorLook* look = find_look(name, layout)) return *look;
  log::warn(k_target, "vexel: no [vexel.sep." + std::string(name.substr(k_separator.size() + 1)) + "] table; $" +
                          std::string(name) + " looks like $vexel.sep");
  return layout.separator;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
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
  return name == k_flex || name == k_separator ||
         (name.size() > k_separator.size() + 1 && name.starts_with(k_separator) && name[k_separator.size()] == '.');
}

bool templates_use_layout(const std::vector<std::string>& templates) {
  bool found = false;
  for (const std::string& line_template : templates) {
    // `$fill` alone does not turn the layout on, and its warning belongs to
    // the render.
    for_each_line_token(
        line_template,
        [&](const LineToken& token) {
          found = token.kind == LineToken::Kind::native && is_layout_token_name(token.text);
          return !found;
        },
        FillToken::quiet_empty);
    if (found) return true;
  }
  return false;
}

std::optional<LineLayout> line_layout_for(const VexelConfig& config, const std::vector<std::string>& templates,
                                          std::optional<std::string_view> columns) {
  (void)config;
  if (!templates_use_layout(templates)) return std::nullopt;
  LineLayout layout;
  layout.width = resolve_row_width(std::nullopt, k_default_margin, columns);
  return layout;
}

std::string layout_token_text(std::string_view name, const LineLayout& layout) {
  if (name == k_flex) return {};
  const SeparatorLook* look = find_look(name, layout);
  return (look ? *look : layout.separator).text;
}

LayoutItem layout_item(const LineToken& token, std::string rendered, const LineLayout& layout) {
  using Kind = LineToken::Kind;
  switch (token.kind) {
    case Kind::text:
      return LayoutItem::literal(std::move(rendered));
    case Kind::styled_group:
      return LayoutItem::piece(std::move(rendered), "[" + token.text + "](" + token.style + ")");
    case Kind::native:
      if (token.text == k_flex) return LayoutItem::flex();
      if (is_layout_token_name(token.text)) return separator_item(separator_look(token.text, layout));
      [[fallthrough]];
    case Kind::passthrough:
      return LayoutItem::piece(std::move(rendered), "$" + token.text, layout.priority(token.text));
    case Kind::starship_prompt:
      return LayoutItem::piece(std::move(rendered), "$starship_prompt", layout.priority("starship_prompt"));
  }
  return LayoutItem::literal(std::move(rendered));
}

FittedLine fit_rendered_line(const std::vector<LayoutItem>& items, const LineLayout& layout, std::size_t line_number) {
  FittedLine fitted = fit_line(items, layout.options());
  if (!fitted.dropped.empty() || fitted.cut) {
    std::string message = "vexel: line " + std::to_string(line_number) + " takes " +
                          std::to_string(fitted.natural_width) + " cells of " + std::to_string(*layout.width.cells);
    if (!fitted.dropped.empty()) message += "; left out " + joined(fitted.dropped);
    if (fitted.cut) message += "; cut with an ellipsis";
    log::debug(k_target, message);
  }
  return fitted;
}

}  // namespace vexel
