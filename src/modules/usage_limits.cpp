#include "modules/usage_limits.hpp"

namespace vexel {

std::optional<UsageLimitsData> get_usage_limits(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<UsageLimitsData> read_usage_cache(const std::string&, bool, const std::optional<std::string>&) {
  return std::nullopt;
}

std::optional<std::string> render_usage_limits(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_per_model(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_opus(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_sonnet(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_cowork(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_oauth_apps(const Context&, const VexelConfig&) { return std::nullopt; }
std::optional<std::string> render_usage_limits_extra_usage(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
