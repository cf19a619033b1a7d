/*
 * Logs a warning for any requested native module name and renders nothing for it.
 */
#include "modules/mod.hpp"

#include "log.hpp"

namespace vexel {

const std::array<std::string_view, 45> NATIVE_MODULE_NAMES{};

std::optional<std::string> render_native_module(std::string_view name, const Context&, const VexelConfig&) {
  log::warn("vexel::modules", "vexel: unknown native module '" + std::string(name) + "' — skipping");
  return std::nullopt;
}

}  // namespace vexel
