/*
 * Produces the usage-limit figures for a render by joining two sources. The session's own
 * rate_limits from the context win for both main windows' percentages and reset epochs. The other
 * source is an endpoint answer, taken from cache or fetched with the access token. Answers are
 * stored as a JSON envelope around the data with an expiry, both windows' reset epochs and the
 * token fingerprint, and a strict read is fresh only while all three times lie ahead. The
 * session's cache file sits beside the transcript, and when a shared folder is known a per-account
 * copy is kept there too.
 */
#include "account/usage_cache.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "account/credentials.hpp"
#include "account/network_budget.hpp"
#include "log.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "session/transcript_cache.hpp"
#include "text/strict_json.hpp"

namespace vexel {
namespace {

// The log target for every message this endpoint writes.
constexpr const char* k_target = "vexel::modules::usage_limits";
// These suffixes name the session's cache and marker files beside the transcript. The shared name
// is the first part of the per-account files in the shared folder.
constexpr std::string_view k_cache_suffix = "-usage-limits";
constexpr std::string_view k_marker_suffix = "-usage-limits-fail";
constexpr std::string_view k_shared_name = "usage-limits";
// Stands for "no known reset": a time that is never reached.
constexpr std::uint64_t k_never = std::numeric_limits<std::uint64_t>::max();

using nlohmann::json;
using nlohmann::ordered_json;

// A reset text that does not parse, or parses to zero, becomes k_never, so that window never ends
// an answer's freshness.
std::uint64_t reset_or_never(const std::string& text) {
  auto epoch = parse_reset_timestamp(text);
  return epoch && *epoch != 0 ? *epoch : k_never;
}

// Mirrors the stored JSON. The two reset fields here are epoch seconds derived at write time,
// while data keeps the service's reset texts.
struct UsageCacheEnvelope {
  UsageLimitsData data;
  std::uint64_t expires_at = 0;
  std::uint64_t five_hour_resets_at = 0;
  std::uint64_t seven_day_resets_at = 0;
  std::optional<std::string> token_fingerprint;
};

// Both percentages and both reset texts are required. Every other field is optional, yet a failure
// the reader reports for any of them drops the whole answer at the final ok() check.
std::optional<UsageLimitsData> read_data(const json& object) {
  if (!object.is_object()) return std::nullopt;
  JsonObjectReader read{object};
  UsageLimitsData data;
  std::optional<double> five_hour_pct, seven_day_pct;
  std::optional<std::string> five_hour_resets_at, seven_day_resets_at;
  read.number("five_hour_pct", five_hour_pct);
  read.number("seven_day_pct", seven_day_pct);
  read.text("five_hour_resets_at", five_hour_resets_at);
  read.text("seven_day_resets_at", seven_day_resets_at);
  if (!five_hour_pct || !seven_day_pct || !five_hour_resets_at || !seven_day_resets_at) return std::nullopt;
  data.five_hour_pct = *five_hour_pct;
  data.seven_day_pct = *seven_day_pct;
  data.five_hour_resets_at = std::move(*five_hour_resets_at);
  data.seven_day_resets_at = std::move(*seven_day_resets_at);
  read.unsigned_integer("five_hour_resets_at_epoch", data.five_hour_resets_at_epoch);
  read.unsigned_integer("seven_day_resets_at_epoch", data.seven_day_resets_at_epoch);
  read.boolean("extra_usage_enabled", data.extra_usage_enabled);
  read.number("extra_usage_monthly_limit", data.extra_usage_monthly_limit);
  read.number("extra_usage_used_credits", data.extra_usage_used_credits);
  read.number("extra_usage_utilization", data.extra_usage_utilization);
  read.number("seven_day_opus_pct", data.seven_day_opus_pct);
  read.text("seven_day_opus_resets_at", data.seven_day_opus_resets_at);
  read.number("seven_day_sonnet_pct", data.seven_day_sonnet_pct);
  read.text("seven_day_sonnet_resets_at", data.seven_day_sonnet_resets_at);
  read.number("seven_day_cowork_pct", data.seven_day_cowork_pct);
  read.text("seven_day_cowork_resets_at", data.seven_day_cowork_resets_at);
  read.number("seven_day_oauth_apps_pct", data.seven_day_oauth_apps_pct);
  read.text("seven_day_oauth_apps_resets_at", data.seven_day_oauth_apps_resets_at);
  if (!read.ok()) return std::nullopt;
  return data;
}

// A file reads as no answer when it is not strict JSON, lacks expires_at, either reset epoch or
// data, or when its data fails read_data.
std::optional<UsageCacheEnvelope> parse_envelope(std::string_view text) {
  auto document = parse_strict_json(text);
  if (!document || !document->is_object()) return std::nullopt;
  JsonObjectReader read{*document};
  std::optional<std::uint64_t> expires_at, five_hour_resets_at, seven_day_resets_at;
  read.unsigned_integer("expires_at", expires_at);
  read.unsigned_integer("five_hour_resets_at", five_hour_resets_at);
  read.unsigned_integer("seven_day_resets_at", seven_day_resets_at);
  UsageCacheEnvelope envelope;
  // The fingerprint is optional, so files written without one still parse; read_usage_cache_file
  // decides whether that matters.
  read.text("token_fingerprint", envelope.token_fingerprint);
  const json* data = read.get("data");
  if (!read.ok() || !expires_at || !five_hour_resets_at || !seven_day_resets_at || data == nullptr) return std::nullopt;
  auto parsed = read_data(*data);
  if (!parsed) return std::nullopt;
  envelope.data = std::move(*parsed);
  envelope.expires_at = *expires_at;
  envelope.five_hour_resets_at = *five_hour_resets_at;
  envelope.seven_day_resets_at = *seven_day_resets_at;
  return envelope;
}

// The session's own figures for the two main windows, when it has rate_limits.
struct SessionWindows {
  double five_hour_pct = 0.0;
  double seven_day_pct = 0.0;
  std::optional<std::uint64_t> five_hour_resets_at_epoch;
  std::optional<std::uint64_t> seven_day_resets_at_epoch;
};

// Without rate_limits there is nothing to override. A missing window is logged and keeps a zero
// percentage and no reset epoch. A window without used_percentage counts as zero.
std::optional<SessionWindows> session_windows(const Context& context) {
  if (!context.rate_limits) return std::nullopt;
  SessionWindows windows;
  if (const auto& period = context.rate_limits->five_hour) {
    windows.five_hour_pct = period->used_percentage.value_or(0.0);
    windows.five_hour_resets_at_epoch = period->resets_at;
  } else {
    log::warn(k_target, "rate_limits.five_hour absent from stdin; rendering with placeholder values");
  }
  if (const auto& period = context.rate_limits->seven_day) {
    windows.seven_day_pct = period->used_percentage.value_or(0.0);
    windows.seven_day_resets_at_epoch = period->resets_at;
  } else {
    log::warn(k_target, "rate_limits.seven_day absent from stdin; rendering with placeholder values");
  }
  return windows;
}

// The session wins for both percentages and both reset epochs, while the reset texts, extra usage
// and per-model figures come from the endpoint. With no endpoint answer those fields stay at their
// defaults, so a session alone still yields data. For example, endpoint 40 and session 55 for the
// five-hour window gives 55.
std::optional<UsageLimitsData> combine(std::optional<UsageLimitsData> endpoint,
                                       const std::optional<SessionWindows>& session) {
  if (!session) return endpoint;
  UsageLimitsData data = endpoint.value_or(UsageLimitsData{});
  data.five_hour_pct = session->five_hour_pct;
  data.seven_day_pct = session->seven_day_pct;
  data.five_hour_resets_at_epoch = session->five_hour_resets_at_epoch;
  data.seven_day_resets_at_epoch = session->seven_day_resets_at_epoch;
  return data;
}

}  // namespace

// Writes the data with a fixed key order. The top-level reset epochs come from the reset texts
// through reset_or_never, so the freshness test in read_usage_cache_file stops at the first of the
// expiry and both resets.
std::string usage_cache_envelope(const UsageLimitsData& data, std::uint64_t expires_at,
                                 const std::optional<std::string>& fingerprint) {
  ordered_json fields = ordered_json::object();
  fields["five_hour_pct"] = json_or_null(std::optional(data.five_hour_pct));
  fields["seven_day_pct"] = json_or_null(std::optional(data.seven_day_pct));
  fields["five_hour_resets_at"] = data.five_hour_resets_at;
  fields["seven_day_resets_at"] = data.seven_day_resets_at;
  fields["five_hour_resets_at_epoch"] = json_or_null(data.five_hour_resets_at_epoch);
  fields["seven_day_resets_at_epoch"] = json_or_null(data.seven_day_resets_at_epoch);
  fields["extra_usage_enabled"] = json_or_null(data.extra_usage_enabled);
  fields["extra_usage_monthly_limit"] = json_or_null(data.extra_usage_monthly_limit);
  fields["extra_usage_used_credits"] = json_or_null(data.extra_usage_used_credits);
  fields["extra_usage_utilization"] = json_or_null(data.extra_usage_utilization);
  fields["seven_day_opus_pct"] = json_or_null(data.seven_day_opus_pct);
  fields["seven_day_opus_resets_at"] = json_or_null(data.seven_day_opus_resets_at);
  fields["seven_day_sonnet_pct"] = json_or_null(data.seven_day_sonnet_pct);
  fields["seven_day_sonnet_resets_at"] = json_or_null(data.seven_day_sonnet_resets_at);
  fields["seven_day_cowork_pct"] = json_or_null(data.seven_day_cowork_pct);
  fields["seven_day_cowork_resets_at"] = json_or_null(data.seven_day_cowork_resets_at);
  fields["seven_day_oauth_apps_pct"] = json_or_null(data.seven_day_oauth_apps_pct);
  fields["seven_day_oauth_apps_resets_at"] = json_or_null(data.seven_day_oauth_apps_resets_at);

  ordered_json envelope = ordered_json::object();
  envelope["data"] = std::move(fields);
  envelope["expires_at"] = expires_at;
  envelope["five_hour_resets_at"] = reset_or_never(data.five_hour_resets_at);
  envelope["seven_day_resets_at"] = reset_or_never(data.seven_day_resets_at);
  envelope["token_fingerprint"] = json_or_null(fingerprint);
  return envelope.dump();
}

// Reads at the current wall-clock second.
std::optional<UsageLimitsData> read_usage_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                const std::optional<std::string>& fingerprint) {
  return read_usage_cache(transcript_path, allow_stale, fingerprint, platform::now_epoch_seconds());
}

std::optional<UsageLimitsData> read_usage_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  // No cache location for this transcript means no cached answer.
  if (!file) return std::nullopt;
  return read_usage_cache_file(*file, allow_stale, fingerprint, now);
}

std::optional<UsageLimitsData> read_usage_cache_file(const std::filesystem::path& file, AllowStale allow_stale,
                                                     const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto text = platform::read_file(file, k_max_cache_bytes);
  if (!text) return std::nullopt;
  auto envelope = parse_envelope(*text);
  if (!envelope) return std::nullopt;
  // When a fingerprint is asked for, a file written for another token, or without one, is refused.
  // When none is asked for, any file is accepted.
  if (fingerprint && envelope->token_fingerprint != fingerprint) return std::nullopt;
  // A stale read skips every time check but still needs the fingerprint match above.
  if (allow_stale == AllowStale::yes) return std::move(envelope->data);
  // Example: with expires_at 1000, five-hour reset 900 and seven-day reset k_never, the answer is
  // fresh for now up to 899 and stale from 900 on.
  if (now < envelope->expires_at && now < envelope->five_hour_resets_at && now < envelope->seven_day_resets_at)
    return std::move(envelope->data);
  return std::nullopt;
}

void write_usage_cache(const std::string& transcript_path, const UsageLimitsData& data, std::uint64_t ttl,
                       const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  if (!file) return;
  write_usage_cache_file(*file, data, ttl, fingerprint, now);
}

void write_usage_cache_file(const std::filesystem::path& file, const UsageLimitsData& data, std::uint64_t ttl,
                            const std::optional<std::string>& fingerprint, std::uint64_t now) {
  // The expiry stored is cache_expiry(now, ttl), the value later read back as expires_at.
  write_cache_file(file, usage_cache_envelope(data, cache_expiry(now, ttl), fingerprint));
}

SharedCacheState shared_usage_cache_state(const std::filesystem::path& folder, const std::string& fingerprint,
                                          std::uint64_t now) {
  // The path-based read and write are used here because the shared files are named by folder and
  // fingerprint, not by a transcript.
  return shared_cache_state<UsageLimitsData>(folder, k_shared_name, {read_usage_cache_file, write_usage_cache_file},
                                             fingerprint, now);
}

UsageSources live_usage_sources() {
  return {platform::now_epoch_seconds,
          [](std::string token) -> Fetched<UsageLimitsData> {
            // The advice is shared with the worker, which may still set it after the deadline. It
            // is read once the fetch call returns.
            auto advice = std::make_shared<RetryAdvice>();
            auto data = fetch_usage_with_timeout(std::move(token), process_network_budget(), advice);
            return {std::move(data), advice->get()};
          },
          platform::vexel_cache_folder(), live_request_wait()};
}

std::optional<UsageLimitsData> compute_usage_limits(const Context& context, const VexelConfig& config,
                                                    const UsageSources& sources) {
  const auto& table = config.usage_limits;
  // A disabled table gives nothing at all, not even the session's own figures.
  if (table && table->is_disabled()) return std::nullopt;

  auto session = session_windows(context);
  const std::string transcript_path = context.transcript_path.value_or("");
  // No transcript, no cache location: the endpoint is not asked either.
  const bool has_cache = context.transcript_path && transcript_cache_file(transcript_path, k_cache_suffix);

  // The token is read, and a failure logged, before the cache check, so a credential problem is
  // reported even when only session figures are rendered.
  auto token = read_access_token();
  if (!token) log::warn(k_target, "vexel.usage_limits: credential retrieval failed: " + token.error());
  // Without a cache location, only the session figures are returned, or nothing when the context
  // has no rate_limits.
  if (!has_cache) return combine(std::nullopt, session);
  // Uses the table's ttl when set, otherwise UsageLimitsConfig::k_default_ttl.
  std::uint64_t ttl = table && table->ttl ? *table->ttl : UsageLimitsConfig::k_default_ttl;
  CachedEndpoint<UsageLimitsData> endpoint{
      .label = "vexel.usage_limits",
      .target = k_target,
      .cache = cache_beside_transcript<UsageLimitsData>({read_usage_cache, write_usage_cache}, transcript_path, ttl),
      .cooldown = FailureCooldown(transcript_path, k_marker_suffix),
      .sources = sources,
  };
  // The shared per-account cache is used only when a shared folder is known. The session file is
  // passed so that a shared answer can be copied beside the transcript.
  if (sources.shared_folder) {
    endpoint.shared = SharedAccountCache<UsageLimitsData>{
        .folder = *sources.shared_folder,
        .name = k_shared_name,
        .format = {read_usage_cache_file, write_usage_cache_file},
        .ttl = ttl,
        .session_file = transcript_cache_file(transcript_path, k_cache_suffix),
        .wait = sources.wait,
    };
  }
  // With a token the endpoint may be asked; without one, only cached answers can serve. The
  // session's windows then override either result.
  return combine(token ? endpoint.ask(*token) : endpoint.cached_without_token(), session);
}

std::optional<UsageLimitsData> get_usage_limits(const Context& context, const VexelConfig& config) {
  // Rendering is single-threaded; the memo only spares repeated tokens.
  static std::optional<std::optional<UsageLimitsData>> memo;
  // The first call's context and config decide the result for the rest of the process, an empty
  // result included, and later arguments are ignored.
  if (!memo) memo = compute_usage_limits(context, config, live_usage_sources());
  return *memo;
}

}  // namespace vexel
