#pragma once

#include <optional>
#include <string>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// The peak-hours marker.
std::optional<std::string> render_peak_usage(const Context& context, const VexelConfig& config);

}  // namespace vexel
