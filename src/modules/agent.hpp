#pragma once

#include <optional>
#include <string>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// The agent name (`vexel.agent`, `vexel.agent.name`).
std::optional<std::string> render_agent(const Context& context, const VexelConfig& config);

}  // namespace vexel
