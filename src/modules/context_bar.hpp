#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The bar of filled and empty cells with the used percentage.
std::optional<std::string> render_context_bar(const Context& context, const VexelConfig& config);

}  // namespace vexel
