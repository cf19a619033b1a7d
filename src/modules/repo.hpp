#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The session's repository, "owner/name" by default.
std::optional<std::string> render_repo(const Context& context, const VexelConfig& config);

}  // namespace vexel
