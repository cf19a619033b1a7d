#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// A mark while fast mode is on.
std::optional<std::string> render_fast_mode(const Context& context, const VexelConfig& config);

}  // namespace vexel
