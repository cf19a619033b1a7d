/*
 * Renders the workspace current-directory and project-directory tokens. Both go through
 * render_workspace_dir and differ only in the Workspace field read and the absence message.
 */
#include "modules/workspace.hpp"

#include "modules/module_rendering.hpp"

namespace vexel {
namespace {

// field is a pointer to member, so one helper reads either directory. A missing workspace and a
// missing field both pass no directory, with a warning entry carrying absent_message. The
// workspace table supplies the plain settings and the style.
std::optional<std::string> render_workspace_dir(const Context& context, const VexelConfig& config,
                                                const std::optional<std::string> Workspace::*field,
                                                std::string_view absent_message) {
  std::optional<std::string_view> dir;
  if (context.workspace && (*context.workspace).*field) dir = *((*context.workspace).*field);
  return render_plain_module(plain_table(config.workspace), dir,
                             {log::Level::warn, "vexel::modules::workspace", absent_message},
                             table_style(config.workspace));
}

}  // namespace

std::optional<std::string> render_workspace_current_dir(const Context& context, const VexelConfig& config) {
  return render_workspace_dir(context, config, &Workspace::current_dir,
                              "vexel.workspace.current_dir: field absent from context");
}

std::optional<std::string> render_workspace_project_dir(const Context& context, const VexelConfig& config) {
  return render_workspace_dir(context, config, &Workspace::project_dir,
                              "vexel.workspace.project_dir: field absent from context");
}

}  // namespace vexel
