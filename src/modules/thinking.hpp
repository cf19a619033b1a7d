#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// A mark while extended thinking is on.
std::optional<std::string> render_thinking(const Context& context, const VexelConfig& config);

}  // namespace vexel
