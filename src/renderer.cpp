/*
 * Both functions ignore their arguments and return empty results.
 */
#include "renderer.hpp"

namespace vexel {

std::vector<std::string> render_lines(const Context&, const VexelConfig&) { return {}; }

std::string render_line(std::string_view, const Context&, const VexelConfig&) { return {}; }

}  // namespace vexel
