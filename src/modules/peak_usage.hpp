#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The peak-hours marker at the wall clock's current instant.
std::optional<std::string> render_peak_usage(const Context& context, const VexelConfig& config);

/// The peak-hours marker at `epoch_seconds` (whole seconds since 1970 UTC):
/// shown on Pacific weekdays from `start_hour` (7) up to `end_hour` (17),
/// nothing before 1970 or outside the window.
std::optional<std::string> render_peak_usage_at(const VexelConfig& config, std::int64_t epoch_seconds);

/// The offset of US Pacific time from UTC at `epoch_seconds`, in seconds
/// (-7 or -8 hours), by the US daylight-saving rules.
std::int64_t pacific_offset_seconds(std::int64_t epoch_seconds);

}  // namespace vexel
