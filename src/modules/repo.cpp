/*
 * Renders the session's repository from the context's workspace data through a template with
 * owner, name and host placeholders, or nothing when the table disables it or no repository name
 * was sent.
 */
#include "modules/repo.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_repo(const Context& context, const VexelConfig& config) {
  const auto& table = config.repo;
  if (table && table->is_disabled()) return std::nullopt;
  if (!context.workspace || !context.workspace->repo || !context.workspace->repo->name) {
    log::debug("vexel::modules::repo", "vexel.repo: workspace.repo.name absent from context");
    return std::nullopt;
  }
  const Repository& repo = *context.workspace->repo;
  const Placeholder placeholders[] = {
      {"owner", text_or_empty(repo.owner)}, {"name", *repo.name}, {"host", text_or_empty(repo.host)}};
  // The default template depends on the owner: owner x with name y gives x/y, and no owner gives
  // just y.
  return render_template(template_text(table, repo.owner ? "{owner}/{name}" : "{name}"), placeholders);
}

}  // namespace vexel
