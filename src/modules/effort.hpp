#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The effort level (`vexel.effort`, `vexel.effort.level`).
std::optional<std::string> render_effort(const Context& context, const VexelConfig& config);

}  // namespace vexel
