#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// Plan usage, normalised from the session's rate_limits, the cache or the
/// usage endpoint. Field order is the order of the cache file.
struct UsageLimitsData {
  double five_hour_pct = 0.0;
  double seven_day_pct = 0.0;
  std::string five_hour_resets_at;  ///< as the service wrote it; empty when unknown
  std::string seven_day_resets_at;
  std::optional<std::uint64_t> five_hour_resets_at_epoch;  ///< only from the session document
  std::optional<std::uint64_t> seven_day_resets_at_epoch;
  std::optional<bool> extra_usage_enabled;
  std::optional<double> extra_usage_monthly_limit;
  std::optional<double> extra_usage_used_credits;
  std::optional<double> extra_usage_utilization;
  std::optional<double> seven_day_opus_pct;
  std::optional<std::string> seven_day_opus_resets_at;
  std::optional<double> seven_day_sonnet_pct;
  std::optional<std::string> seven_day_sonnet_resets_at;
  std::optional<double> seven_day_cowork_pct;
  std::optional<std::string> seven_day_cowork_resets_at;
  std::optional<double> seven_day_oauth_apps_pct;
  std::optional<std::string> seven_day_oauth_apps_resets_at;

  bool operator==(const UsageLimitsData&) const = default;
};

/// The usage data of this render, computed once per process.
std::optional<UsageLimitsData> get_usage_limits(const Context& context, const VexelConfig& config);

/// The cached usage data beside `transcript_path`: fresh entries only unless
/// `allow_stale`; with a fingerprint, only entries fetched with that login.
std::optional<UsageLimitsData> read_usage_cache(const std::string& transcript_path, bool allow_stale,
                                                const std::optional<std::string>& fingerprint);

// The seven usage-limit tokens.
std::optional<std::string> render_usage_limits(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_per_model(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_opus(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_sonnet(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_cowork(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_oauth_apps(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_extra_usage(const Context& context, const VexelConfig& config);

}  // namespace vexel
