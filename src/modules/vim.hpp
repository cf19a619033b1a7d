#pragma once

#include <optional>
#include <string>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// The vim mode (`vexel.vim`, `vexel.vim.mode`).
std::optional<std::string> render_vim(const Context& context, const VexelConfig& config);

}  // namespace vexel
