#include "modules/peak_usage.hpp"

namespace vexel {

std::optional<std::string> render_peak_usage(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
