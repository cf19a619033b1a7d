#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The pull request of the session's branch: "#123" by default, styled by its
/// review state, and with `hyperlink` a link to its https address.
std::optional<std::string> render_pr(const Context& context, const VexelConfig& config);

}  // namespace vexel
