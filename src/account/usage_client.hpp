#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "account/retry_after.hpp"

/// The account service's usage endpoint and the record it normalises to.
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
  std::optional<double> extra_usage_monthly_limit;  ///< in cents
  std::optional<double> extra_usage_used_credits;   ///< in cents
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

/// A usage response body as `UsageLimitsData`, or the reason it is not a
/// valid response (a period without `utilization`, a member given twice, a
/// wrong type, trailing text).
tl::expected<UsageLimitsData, std::string> parse_usage_response(std::string_view body);

/// Where the account service answers with the usage.
inline constexpr std::string_view k_usage_path = "/api/oauth/usage";

/// One GET of `k_usage_path` with `token`; the data or an error text
/// ("network error: …", "API returned …", "failed to read response body: …",
/// "unexpected response format: …").
tl::expected<UsageLimitsData, std::string> fetch_usage(const std::string& token, RetryAdvice* advice = nullptr);

class NetworkBudget;

/// `fetch_usage` on a worker thread that the caller waits for at most what
/// remains of the process's two-second network budget; nothing on failure or
/// time-out, after a warning saying which.
std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token);
/// The same within `budget`.
std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token, NetworkBudget& budget);
/// The same, telling `advice` the wait a 429 or 503 answer asked for.
std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token, NetworkBudget& budget,
                                                        std::shared_ptr<RetryAdvice> advice);

/// Epoch seconds of a service timestamp such as 2025-01-31T14:00:00.123456+00:00
/// (UTC only: "Z" or "+00:00", or no offset); nothing when it does not read.
std::optional<std::uint64_t> parse_reset_timestamp(std::string_view text);

}  // namespace vexel
