#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The lines `explain` ends with for a configuration that fits its lines to
/// the row: the width it used and where that came from, and for each line
/// its width and what it would leave out or cut at that width. Nothing for a
/// configuration that does not. Renders the lines, as a refresh would.
std::vector<std::string> explain_layout_section(const Context& context, const VexelConfig& config,
                                                std::optional<std::string_view> columns);

}  // namespace vexel
