#include "modules/workspace.hpp"

namespace vexel {

std::optional<std::string> render_workspace_current_dir(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_workspace_project_dir(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
