#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/context.hpp"

/// Tokens answered by `starship module <name>`: every non-native `$name`.
namespace vexel {

/// The output of `starship module <name>` for a non-native line token, from
/// the five-second cache beside the transcript when it is fresh. Nothing when
/// starship is missing, fails or prints nothing.
std::optional<std::string> render_passthrough(std::string_view name, const Context& context);

}  // namespace vexel
