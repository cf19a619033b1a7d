#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// Why a native module showed nothing, and what to do about it.
struct ExplainHint {
  std::string error;
  std::string hint;
};

/// The configuration table that governs the native module `name`, as the
/// report labels it, when the configuration has it.
std::optional<std::string> config_table_label(std::string_view name, const VexelConfig& config);

/// The hint for the native module `name` that rendered nothing.
ExplainHint explain_hint(std::string_view name, const Context& context, const VexelConfig& config);

}  // namespace vexel
