#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

/// `$starship_prompt`: the user's whole starship prompt inside the status line.
namespace vexel {

/// The user's whole starship prompt, without its line break and prompt
/// character: `starship prompt` run with a temporary copy of the user's
/// starship configuration in which those two modules are disabled.
std::optional<std::string> render_starship_prompt(const Context& context, const VexelConfig& config);

}  // namespace vexel
