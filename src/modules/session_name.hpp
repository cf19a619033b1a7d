#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The name the user gave the session.
std::optional<std::string> render_session_name(const Context& context, const VexelConfig& config);

}  // namespace vexel
