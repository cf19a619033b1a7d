#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The session's worktree: its name from `worktree`, else `workspace.git_worktree`.
std::optional<std::string> render_worktree(const Context& context, const VexelConfig& config);

}  // namespace vexel
