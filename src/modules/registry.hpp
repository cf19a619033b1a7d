#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "session/context.hpp"

/// The native modules: `$vexel.<name>` tokens answered inside the program.
namespace vexel {

/// The shape every module function has.
using ModuleFunction = std::optional<std::string> (*)(const Context&, const VexelConfig&);

/// Every native module name, in the order `explain` lists them.
extern const std::array<std::string_view, 45> NATIVE_MODULE_NAMES;

/// The text of the native module `name` (exact, case-sensitive match, prefix
/// included), or nothing. Unknown names log a warning and give nothing.
std::optional<std::string> render_native_module(std::string_view name, const Context& context,
                                                const VexelConfig& config);

}  // namespace vexel
