#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The prompt cache at the wall clock's current instant.
std::optional<std::string> render_prompt_cache(const Context& context, const VexelConfig& config);

/// The prompt cache at `now`: "warm" with the time left until `expires_at`,
/// or "cold" once Claude Code says so or that time has passed.
std::optional<std::string> render_prompt_cache_at(const Context& context, const VexelConfig& config,
                                                  std::chrono::system_clock::time_point now);

/// Whole seconds as "58s", "4m12s" or, from an hour on, "1h02m".
std::string countdown_text(std::uint64_t seconds);

}  // namespace vexel
