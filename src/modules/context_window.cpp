#include "modules/context_window.hpp"

namespace vexel {

std::optional<std::string> render_context_window_used_percentage(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_remaining_percentage(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_size(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_total_input_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_total_output_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_exceeds_200k(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_current_usage_input_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_current_usage_output_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_current_usage_cache_creation_input_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_current_usage_cache_read_input_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_context_window_used_tokens(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
