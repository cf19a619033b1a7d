#include "render/line_renderer.hpp"

#include "log.hpp"
#include "modules/registry.hpp"
#include "passthrough/module_passthrough.hpp"
#include "passthrough/prompt_passthrough.hpp"
#include "platform/env.hpp"
#include "render/ansi.hpp"
#include "render/format.hpp"
#include "render/line_layout.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::renderer";

// Set the first time `$fill` is met, whether or not its warning is shown.
bool g_fill_warned = false;

// Length of the token name that starts at `pos`: up to white space, "$" or "[".
std::size_t name_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && text[end] != '$' && text[end] != '[') {
    std::size_t next = end;
    if (is_unicode_whitespace(next_code_point(text, next))) break;
    end = next;
  }
  return end - pos;
}

LineToken name_token(std::string name, FillToken fill) {
  using Kind = LineToken::Kind;
  if (name == "starship_prompt") return {Kind::starship_prompt, {}, {}};
  if (name == "fill") {
    if (fill == FillToken::flex) return {Kind::native, "vexel.flex", {}};
    if (fill == FillToken::empty && !g_fill_warned) {
      g_fill_warned = true;
      log::warn(k_target, "vexel: $fill is not yet supported (deferred to $vexel.flex); rendering as empty");
    }
    return {Kind::text, {}, {}};
  }
  if (name.starts_with("vexel.")) return {Kind::native, std::move(name), {}};
  return {Kind::passthrough, std::move(name), {}};
}

// The first occurrence of a text at or after a position, for positions that
// never decrease: an answer still ahead of the position asked for is the
// answer again, so no stretch of the text is searched twice.
class ForwardSearch {
 public:
  ForwardSearch(std::string_view text, std::string_view needle) : m_text(text), m_needle(needle) {}

  std::size_t at_or_after(std::size_t from) {
    if (m_searched && from >= m_from && (m_found == std::string_view::npos || m_found >= from)) return m_found;
    m_searched = true;
    m_from = from;
    m_found = m_text.find(m_needle, from);
    return m_found;
  }

 private:
  std::string_view m_text;
  std::string_view m_needle;
  bool m_searched = false;
  std::size_t m_from = 0;
  std::size_t m_found = std::string_view::npos;
};

}  // namespace

std::string render_line_token(const LineToken& token, const Context& context, const VexelConfig& config) {
  switch (token.kind) {
    case LineToken::Kind::text:
      return token.text;
    case LineToken::Kind::styled_group:
      return apply_style(token.text, token.style);
    case LineToken::Kind::native:
      return render_native_module(token.text, context, config).value_or("");
    case LineToken::Kind::passthrough:
      return render_passthrough(token.text, context).value_or("");
    case LineToken::Kind::starship_prompt:
      return render_starship_prompt(context, config).value_or("");
  }
  return {};
}

namespace {

// What one status line may still take: module tokens, each a module call or
// a starship child, and bytes of text. A configuration of a few lines and a
// few dozen modules is far within both; one that repeats tokens or formats
// could otherwise multiply its own size into minutes of work and gigabytes.
struct RenderBudget {
  std::size_t modules = k_max_status_modules;
  std::size_t bytes = k_max_status_bytes;
  bool spent = false;
};

// Renders the tokens in order while the budget lasts, handing each with its
// text to `emit`. The token that would overdraw the budget is left out with
// everything after it, in this line and the following ones, and one warning
// says so. With a layout, its own tokens render as their text (a separator's)
// and cost no module call.
template <typename Emit>
void render_tokens_within(std::string_view line_template, const Context& context, const VexelConfig& config,
                          RenderBudget& budget, const LineLayout* layout, Emit emit) {
  using Kind = LineToken::Kind;
  // Rendered as they are cut, so no list of tokens is held: a template of a
  // million "[" would make a million of them.
  FillToken fill = layout && layout->fill_is_flex ? FillToken::flex : FillToken::empty;
  for_each_line_token(
      line_template,
      [&](const LineToken& token) {
        bool own = layout && token.kind == Kind::native && is_layout_token_name(token.text);
        if (!own && token.kind != Kind::text && token.kind != Kind::styled_group) {
          if (budget.modules == 0) {
            log::warn(k_target, "vexel: the status line has more than " + std::to_string(k_max_status_modules) +
                                    " module tokens; leaving out the rest");
            budget.spent = true;
            return false;
          }
          --budget.modules;
        }
        std::string piece = own ? layout_token_text(token.text, *layout) : render_line_token(token, context, config);
        if (piece.size() > budget.bytes) {
          log::warn(k_target, "vexel: the status line is longer than " + std::to_string(k_max_status_bytes) +
                                  " bytes; leaving out the rest");
          budget.spent = true;
          return false;
        }
        budget.bytes -= piece.size();
        emit(token, std::move(piece));
        return true;
      },
      fill);
}

std::string render_line_within(std::string_view line_template, const Context& context, const VexelConfig& config,
                               RenderBudget& budget) {
  std::string line;
  render_tokens_within(line_template, context, config, budget, nullptr,
                       [&](const LineToken&, std::string piece) { line += piece; });
  return line;
}

}  // namespace

void for_each_line_token(std::string_view line, const std::function<bool(LineToken)>& visit, FillToken fill) {
  using Kind = LineToken::Kind;
  // Every "[" asks for the first "](" after it and the first ")" after that;
  // the positions asked for only grow, so remembered answers keep the scan
  // linear however many "[" a template holds.
  ForwardSearch group_close(line, "](");
  ForwardSearch style_close(line, ")");
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '[') {
      std::size_t close = group_close.at_or_after(pos + 1);
      std::size_t end = close == std::string_view::npos ? close : style_close.at_or_after(close + 2);
      if (end == std::string_view::npos) {
        if (!visit({Kind::text, "[", {}})) return;
        ++pos;
        continue;
      }
      if (!visit({Kind::styled_group, std::string(line.substr(pos + 1, close - pos - 1)),
                  std::string(line.substr(close + 2, end - close - 2))}))
        return;
      pos = end + 1;
      continue;
    }
    if (line[pos] != '$') {
      std::size_t next = line.find_first_of("$[", pos);
      if (next == std::string_view::npos) next = line.size();
      if (!visit({Kind::text, std::string(line.substr(pos, next - pos)), {}})) return;
      pos = next;
      continue;
    }
    std::size_t length = name_length(line, pos + 1);
    if (length == 0) {  // a lone "$" is dropped
      ++pos;
      continue;
    }
    if (!visit(name_token(std::string(line.substr(pos + 1, length)), fill))) return;
    pos += 1 + length;
  }
}

std::vector<LineToken> tokenize_line(std::string_view line) {
  std::vector<LineToken> tokens;
  for_each_line_token(line, [&](LineToken token) {
    tokens.push_back(std::move(token));
    return true;
  });
  return tokens;
}

std::string render_line(std::string_view line_template, const Context& context, const VexelConfig& config) {
  RenderBudget budget;
  return render_line_within(line_template, context, config, budget);
}

std::vector<std::string> line_templates(const VexelConfig& config) {
  std::vector<std::string> templates;
  if (config.format) {
    std::string_view rest = *config.format;
    constexpr std::string_view k_line_break = "$line_break";
    for (std::size_t cut; (cut = rest.find(k_line_break)) != std::string_view::npos;) {
      templates.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut + k_line_break.size());
    }
    templates.emplace_back(rest);
  } else if (config.lines) {
    templates = *config.lines;
  }
  return templates;
}

namespace {

// Renders every template; with a layout, `report` (when given) receives its
// width and how each line fitted.
std::vector<std::string> render_templates(const Context& context, const VexelConfig& config,
                                          std::optional<std::string_view> columns,
                                          std::optional<LayoutReport>* report) {
  reset_template_work();
  if (config.format && config.lines && !config.lines->empty())
    log::warn(k_target, "vexel: format field is set — ignoring lines config");
  const std::vector<std::string> templates = line_templates(config);

  std::vector<std::string> lines;
  RenderBudget budget;
  std::optional<LineLayout> layout = line_layout_for(config, templates, columns);
  if (layout && report) *report = LayoutReport{.width = layout->width, .overflow = layout->overflow, .lines = {}};
  for (std::size_t number = 1; number <= templates.size(); ++number) {
    const std::string& line_template = templates[number - 1];
    if (layout) {
      std::vector<LayoutItem> items;
      render_tokens_within(line_template, context, config, budget, &*layout,
                           [&](const LineToken& token, std::string piece) {
                             items.push_back(layout_item(token, std::move(piece), *layout));
                           });
      FittedLine fitted = fit_rendered_line(items, *layout, number);
      for (const std::string& row : fitted.rows)
        if (!row.empty()) lines.push_back(row);
      if (report) (*report)->lines.push_back(std::move(fitted));
    } else {
      std::string line = render_line_within(line_template, context, config, budget);
      if (!line.empty()) lines.push_back(std::move(line));
    }
    if (budget.spent) break;
  }
  return lines;
}

}  // namespace

std::vector<std::string> render_lines(const Context& context, const VexelConfig& config,
                                      std::optional<std::string_view> columns) {
  return render_templates(context, config, columns, nullptr);
}

std::optional<LayoutReport> layout_report(const Context& context, const VexelConfig& config,
                                          std::optional<std::string_view> columns) {
  std::optional<LayoutReport> report;
  render_templates(context, config, columns, &report);
  return report;
}

std::vector<std::string> render_lines(const Context& context, const VexelConfig& config) {
  std::optional<std::string> columns = platform::env_var("COLUMNS");
  return render_lines(context, config, columns);
}

}  // namespace vexel
