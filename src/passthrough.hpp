#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// The output of `starship module <name>` for a non-native line token, from
/// the five-second cache beside the transcript when it is fresh.
std::optional<std::string> render_passthrough(std::string_view name, const Context& context);

/// The user's whole starship prompt, without its line break and prompt character.
std::optional<std::string> render_starship_prompt(const Context& context, const VexelConfig& config);

}  // namespace vexel
