#include "modules/context_bar.hpp"

namespace vexel {

std::optional<std::string> render_context_bar(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
