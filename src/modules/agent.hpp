#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The agent name (`vexel.agent`, `vexel.agent.name`).
std::optional<std::string> render_agent(const Context& context, const VexelConfig& config);

}  // namespace vexel
