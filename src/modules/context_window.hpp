#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The used percentage.
std::optional<std::string> render_context_window_used_percentage(const Context& context, const VexelConfig& config);

/// The remaining percentage.
std::optional<std::string> render_context_window_remaining_percentage(const Context& context,
                                                                      const VexelConfig& config);

/// The window size in tokens.
std::optional<std::string> render_context_window_size(const Context& context, const VexelConfig& config);

/// The input token total.
std::optional<std::string> render_context_window_total_input_tokens(const Context& context, const VexelConfig& config);

/// The output token total.
std::optional<std::string> render_context_window_total_output_tokens(const Context& context, const VexelConfig& config);

/// The marker shown when the conversation exceeds 200k tokens.
std::optional<std::string> render_context_window_exceeds_200k(const Context& context, const VexelConfig& config);

/// The current-turn input tokens.
std::optional<std::string> render_context_window_current_usage_input_tokens(const Context& context,
                                                                            const VexelConfig& config);

/// The current-turn output tokens.
std::optional<std::string> render_context_window_current_usage_output_tokens(const Context& context,
                                                                             const VexelConfig& config);

/// The current-turn cache-creation tokens.
std::optional<std::string> render_context_window_current_usage_cache_creation_input_tokens(const Context& context,
                                                                                           const VexelConfig& config);

/// The current-turn cache-read tokens.
std::optional<std::string> render_context_window_current_usage_cache_read_input_tokens(const Context& context,
                                                                                       const VexelConfig& config);

/// The used percentage with used and total tokens in thousands.
std::optional<std::string> render_context_window_used_tokens(const Context& context, const VexelConfig& config);

}  // namespace vexel
