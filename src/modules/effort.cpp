#include "modules/effort.hpp"

namespace vexel {

std::optional<std::string> render_effort(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
