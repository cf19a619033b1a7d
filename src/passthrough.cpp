#include "passthrough.hpp"

namespace vexel {

std::optional<std::string> render_passthrough(std::string_view, const Context&) { return std::nullopt; }

std::optional<std::string> render_starship_prompt(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
