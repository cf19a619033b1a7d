#include "modules/agent.hpp"

namespace vexel {

std::optional<std::string> render_agent(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
