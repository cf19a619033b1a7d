#include "modules/cost.hpp"

namespace vexel {

std::optional<std::string> render_cost(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_cost_total_cost_usd(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_cost_total_duration(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_cost_total_api_duration(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_cost_total_lines_added(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_cost_total_lines_removed(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
