#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// The configured status lines, in template order, without the ones that render empty.
std::vector<std::string> render_lines(const Context& context, const VexelConfig& config);

/// One line template rendered; possibly empty.
std::string render_line(std::string_view line_template, const Context& context, const VexelConfig& config);

}  // namespace vexel
