#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The model display name (`vexel.model`, `vexel.model.display_name`).
std::optional<std::string> render_model(const Context& context, const VexelConfig& config);

/// The model identifier (`vexel.model.id`).
std::optional<std::string> render_model_id(const Context& context, const VexelConfig& config);

}  // namespace vexel
