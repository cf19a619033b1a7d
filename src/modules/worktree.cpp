/*
 * Renders the worktree token by filling a template, "{name}" by default, with the worktree's name,
 * branch, original branch and path.
 */
#include "modules/worktree.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {

std::optional<std::string> render_worktree(const Context& context, const VexelConfig& config) {
  const auto& table = config.worktree;
  if (table && table->is_disabled()) return std::nullopt;
  // A shared empty Worktree lets the fields below be read without checking context.worktree.
  static const Worktree k_none;
  const Worktree& worktree = context.worktree ? *context.worktree : k_none;
  std::optional<std::string> name = worktree.name;
  // Only the name falls back to the workspace; branch and paths still come from the worktree
  // object, which may be the empty one.
  if (!name && context.workspace) name = context.workspace->git_worktree;
  if (!name) {
    log::debug("vexel::modules::worktree", "vexel.worktree: worktree name absent from context");
    return std::nullopt;
  }
  const Placeholder placeholders[] = {{"name", *name},
                                      {"branch", text_or_empty(worktree.branch)},
                                      {"original_branch", text_or_empty(worktree.original_branch)},
                                      {"path", text_or_empty(worktree.path)}};
  return render_template(template_text(table, "{name}"), placeholders);
}

}  // namespace vexel
