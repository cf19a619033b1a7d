#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The workspace current directory.
std::optional<std::string> render_workspace_current_dir(const Context& context, const VexelConfig& config);

/// The workspace project directory.
std::optional<std::string> render_workspace_project_dir(const Context& context, const VexelConfig& config);

}  // namespace vexel
