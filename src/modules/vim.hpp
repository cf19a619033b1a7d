#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The vim mode (`vexel.vim`, `vexel.vim.mode`).
std::optional<std::string> render_vim(const Context& context, const VexelConfig& config);

}  // namespace vexel
