/*
 * Renders the pull request in the session context through a "#{number}" template with number,
 * state and url placeholders. The style is looked up by review state in state_styles. When the
 * table's hyperlink flag is true, the text is wrapped as a link if hyperlink() accepts the url. If
 * it does not, the plain text is returned.
 */
#include "modules/pr.hpp"

#include "modules/module_rendering.hpp"
#include "render/ansi.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::modules::pr";

// The review state's own style when the table names one, else the table's style.
std::optional<std::string_view> pr_style(const PullRequest& pr, const std::optional<PullRequestConfig>& table) {
  if (!table) return std::nullopt;
  if (pr.review_state && table->state_styles) {
    auto style = table->state_styles->find(*pr.review_state);
    // A state with no entry in state_styles uses the table's general style.
    if (style != table->state_styles->end()) return style->second;
  }
  return table->style;
}

}  // namespace

std::optional<std::string> render_pr(const Context& context, const VexelConfig& config) {
  const auto& table = config.pr;
  if (table && table->is_disabled()) return std::nullopt;
  // A pull request without a number counts as absent.
  if (!context.pr || !context.pr->number) {
    log::debug(k_target, "vexel.pr: pr.number absent from context");
    return std::nullopt;
  }
  const PullRequest& pr = *context.pr;
  const std::string number = std::to_string(*pr.number);
  const Placeholder placeholders[] = {
      {"number", number}, {"state", text_or_empty(pr.review_state)}, {"url", text_or_empty(pr.url)}};
  TemplateText layout = template_text(table, "#{number}");
  layout.style = pr_style(pr, table);
  auto text = render_template(layout, placeholders);
  // A link is attempted only when there is text and a table whose hyperlink flag is explicitly
  // true.
  if (!text || !table || !table->hyperlink.value_or(false)) return text;
  // If hyperlink() yields nothing for the url, including an empty url, the unlinked text is
  // returned after a debug log.
  if (auto linked = hyperlink(*text, text_or_empty(pr.url))) return linked;
  log::debug(k_target, "vexel.pr: pr.url is not an https address fit for a link; showing the text alone");
  return text;
}

}  // namespace vexel
