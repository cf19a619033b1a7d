#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/usage_cache.hpp"
#include "config/config.hpp"
#include "platform/clock.hpp"
#include "session/context.hpp"

namespace vexel {

/// One window's template filled in: `{pct}`, `{remaining}`, `{reset}`,
/// `{reset_at}` (clock time in `zone`) and `{pace}`, for a window of
/// `window_seconds` that resets at `reset` (unknown when absent), seen at the
/// epoch second `now`.
std::string render_window_text(double pct, std::optional<std::uint64_t> reset, std::uint64_t window_seconds,
                               std::string_view format, std::uint64_t now, const platform::TimeZone& zone);

/// The usage tokens, one per registry name.
enum class UsageToken { main, per_model, opus, sonnet, cowork, oauth_apps, extra_usage };

/// The text of `token` for `data` at the epoch second `now`, clock times in
/// `zone`, styled; nothing when the token has nothing to show.
std::optional<std::string> render_usage_token(UsageToken token, const UsageLimitsData& data, const VexelConfig& config,
                                              std::uint64_t now, const platform::TimeZone& zone);

// The seven usage-limit tokens.
std::optional<std::string> render_usage_limits(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_per_model(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_opus(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_sonnet(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_cowork(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_oauth_apps(const Context& context, const VexelConfig& config);
std::optional<std::string> render_usage_limits_extra_usage(const Context& context, const VexelConfig& config);

}  // namespace vexel
