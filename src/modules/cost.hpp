#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// A duration in milliseconds as "999ms", "18s", "1m5s" or "1h2m3s" (truncating).
std::string duration_text(std::uint64_t ms);

/// The converted session cost with its currency symbol (`vexel.cost`).
std::optional<std::string> render_cost(const Context& context, const VexelConfig& config);

/// The cost in US dollars, four decimals.
std::optional<std::string> render_cost_total_cost_usd(const Context& context, const VexelConfig& config);

/// The session duration (`vexel.cost.total_duration_ms`, `vexel.cost.total_duration`).
std::optional<std::string> render_cost_total_duration(const Context& context, const VexelConfig& config);

/// The API duration (`vexel.cost.total_api_duration_ms`, `vexel.cost.total_api_duration`).
std::optional<std::string> render_cost_total_api_duration(const Context& context, const VexelConfig& config);

/// The lines added.
std::optional<std::string> render_cost_total_lines_added(const Context& context, const VexelConfig& config);

/// The lines removed.
std::optional<std::string> render_cost_total_lines_removed(const Context& context, const VexelConfig& config);

}  // namespace vexel
