/*
 * Gets the logged-in account's profile for a render. `parse_profile_response` turns a response
 * body into an `AccountProfile`, and `fetch_profile` joins it to one authenticated GET. The
 * `fetch_profile_with_timeout` overloads run that GET within a network budget. The cache helpers
 * write the profile as a JSON envelope holding an expiry and a token fingerprint, and read it
 * back. `compute_account_profile` joins a per-transcript cache, a failure cooldown and an optional
 * shared cache into a `CachedEndpoint`, whose `ask` decides between a cached and a fetched answer.
 */
#include "account/account_profile.hpp"

#include <nlohmann/json.hpp>

#include "account/account_service.hpp"
#include "account/cached_endpoint.hpp"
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

// Log target for this module's warnings and for the endpoint's skip and wait messages.
constexpr std::string_view k_target = "vexel::modules::account";
// Names the cache file beside the transcript; also used for the shared cache's `session_file`, so
// an answer adopted from the shared folder lands in the same file that `read_profile_cache` reads.
constexpr std::string_view k_cache_suffix = "-account-profile";
// Names the failure marker that `FailureCooldown` keeps beside the transcript.
constexpr std::string_view k_marker_suffix = "-account-profile-fail";
// Name of the profile's entry in the shared folder; `shared_profile_cache_state` uses the same
// name, so it inspects the files that `compute_account_profile` writes.
constexpr std::string_view k_shared_name = "account-profile";

using nlohmann::json;
using nlohmann::ordered_json;

// The profile's texts from the members of one object.
void read_texts(JsonObjectReader& object,
                std::initializer_list<std::pair<const char*, std::optional<std::string>&>> members) {
  // Readers are checked with `ok()` only after every member has been read, so one bad member
  // rejects the whole object.
  for (const auto& [name, target] : members) object.text(name, target);
}

}  // namespace

tl::expected<AccountProfile, std::string> parse_profile_response(std::string_view body) {
  auto response = parse_strict_json(body);
  if (!response) return tl::unexpected(response.error());
  // Only a non-object top level is an error; `account` and `organization` are each optional.
  if (!response->is_object()) return tl::unexpected(std::string("invalid type: expected struct ApiResponse"));
  AccountProfile profile;
  JsonObjectReader reader(*response);
  // An absent member leaves its fields empty: a body of `{}` gives a profile with all five fields
  // empty.
  if (const json* account = reader.get("account")) {
    if (!account->is_object())
      return tl::unexpected(std::string("invalid type for `account`, expected struct AccountObject"));
    JsonObjectReader fields(*account);
    read_texts(fields, {{"display_name", profile.account_display_name}, {"email", profile.account_email}});
    if (!fields.ok()) return tl::unexpected(fields.error());
  }
  if (const json* organization = reader.get("organization")) {
    if (!organization->is_object())
      return tl::unexpected(std::string("invalid type for `organization`, expected struct OrganizationObject"));
    JsonObjectReader fields(*organization);
    read_texts(fields, {{"name", profile.organization_name},
                        {"rate_limit_tier", profile.organization_tier},
                        {"organization_type", profile.organization_type}});
    if (!fields.ok()) return tl::unexpected(fields.error());
  }
  return profile;
}

tl::expected<AccountProfile, std::string> fetch_profile(const std::string& token, RetryAdvice* advice) {
  auto body = account_service_get("/api/oauth/profile", token, advice);
  if (!body) return tl::unexpected(body.error());
  auto profile = parse_profile_response(*body);
  // Parse errors get a prefix, for example "unexpected response format: invalid type for
  // `account`, expected struct AccountObject".
  if (!profile) return tl::unexpected("unexpected response format: " + profile.error());
  return profile;
}

std::optional<AccountProfile> fetch_profile_with_timeout(std::string token) {
  return fetch_profile_with_timeout(std::move(token), process_network_budget());
}

std::optional<AccountProfile> fetch_profile_with_timeout(std::string token, NetworkBudget& budget) {
  return fetch_profile_with_timeout(std::move(token), budget, nullptr);
}

std::optional<AccountProfile> fetch_profile_with_timeout(std::string token, NetworkBudget& budget,
                                                         std::shared_ptr<RetryAdvice> advice) {
  // The lambda owns the token and holds the advice by `shared_ptr`, so both stay valid for the
  // worker even after the caller stops waiting.
  return fetch_within_budget<AccountProfile>(
      "vexel.account", "vexel::modules",
      [token = std::move(token), advice = std::move(advice)] { return fetch_profile(token, advice.get()); }, budget);
}

std::string profile_cache_envelope(const AccountProfile& profile, std::uint64_t expires_at,
                                   const std::optional<std::string>& fingerprint) {
  // `ordered_json` keeps insertion order, so the members come out in this fixed order; empty
  // fields are written as null rather than left out.
  ordered_json data = ordered_json::object();
  data["account_display_name"] = json_or_null(profile.account_display_name);
  data["account_email"] = json_or_null(profile.account_email);
  data["organization_name"] = json_or_null(profile.organization_name);
  data["organization_tier"] = json_or_null(profile.organization_tier);
  data["organization_type"] = json_or_null(profile.organization_type);
  ordered_json envelope = ordered_json::object();
  envelope["data"] = std::move(data);
  // An envelope looks like {"data":{...},"expires_at":1000,"token_fingerprint":null}.
  envelope["expires_at"] = expires_at;
  envelope["token_fingerprint"] = json_or_null(fingerprint);
  return envelope.dump();
}

std::optional<AccountProfile> read_profile_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                 const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  if (!file) return std::nullopt;
  return read_profile_cache_file(*file, allow_stale, fingerprint, now);
}

std::optional<AccountProfile> read_profile_cache_file(const std::filesystem::path& file, AllowStale allow_stale,
                                                      const std::optional<std::string>& fingerprint,
                                                      std::uint64_t now) {
  // Any failed read, including one over `k_max_cache_bytes`, counts as no entry.
  auto text = platform::read_file(file, k_max_cache_bytes);
  if (!text) return std::nullopt;
  auto envelope = parse_strict_json(*text);
  if (!envelope || !envelope->is_object()) return std::nullopt;

  JsonObjectReader reader(*envelope);
  std::optional<std::uint64_t> expires_at;
  std::optional<std::string> stored_fingerprint;
  reader.unsigned_integer("expires_at", expires_at);
  reader.text("token_fingerprint", stored_fingerprint);
  const json* data = reader.get("data");
  // `expires_at` and an object `data` are required, while `token_fingerprint` may be absent or
  // null.
  if (!reader.ok() || !expires_at || data == nullptr || !data->is_object()) return std::nullopt;
  AccountProfile profile;
  JsonObjectReader fields(*data);
  read_texts(fields, {{"account_display_name", profile.account_display_name},
                      {"account_email", profile.account_email},
                      {"organization_name", profile.organization_name},
                      {"organization_tier", profile.organization_tier},
                      {"organization_type", profile.organization_type}});
  if (!fields.ok()) return std::nullopt;

  // With a fingerprint given, the stored one must equal it, and a stored null never matches.
  // Without one, an entry of any login is accepted.
  if (fingerprint && stored_fingerprint != fingerprint) return std::nullopt;
  // Fresh means strictly before the expiry: with `expires_at` 1000, `now` 999 is served and `now`
  // 1000 is not, unless stale entries are allowed.
  if (allow_stale == AllowStale::yes || now < *expires_at) return profile;
  return std::nullopt;
}

void write_profile_cache(const std::string& transcript_path, const AccountProfile& profile, std::uint64_t ttl,
                         const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  // With no place for the cache file, the write is skipped without error.
  if (!file) return;
  write_profile_cache_file(*file, profile, ttl, fingerprint, now);
}

void write_profile_cache_file(const std::filesystem::path& file, const AccountProfile& profile, std::uint64_t ttl,
                              const std::optional<std::string>& fingerprint, std::uint64_t now) {
  write_cache_file(file, profile_cache_envelope(profile, cache_expiry(now, ttl), fingerprint));
}

std::optional<AccountProfile> compute_account_profile(const Context& context, const VexelConfig& config,
                                                      const ProfileSources& sources) {
  const auto& table = config.account;
  // A disabled table or a missing transcript path returns before the credentials are read.
  if ((table && table->is_disabled()) || !context.transcript_path) return std::nullopt;
  const std::string& transcript_path = *context.transcript_path;

  auto token = read_access_token();
  if (!token) {
    // A missing token ends here with a warning; neither the cache nor the cooldown is touched.
    log::warn(k_target, "vexel.account: credential retrieval failed: " + token.error());
    return std::nullopt;
  }
  // For example, a table with `ttl` 600 keeps entries fresh for 600 seconds, and without one
  // `k_default_ttl` applies.
  std::uint64_t ttl = table && table->ttl ? *table->ttl : AccountConfig::k_default_ttl;
  CachedEndpoint<AccountProfile> endpoint{
      .label = "vexel.account",
      .target = k_target,
      .cache = cache_beside_transcript<AccountProfile>({read_profile_cache, write_profile_cache}, transcript_path, ttl),
      .cooldown = FailureCooldown(transcript_path, k_marker_suffix),
      .sources = sources,
  };
  // Without a shared folder each session keeps only its own cache, and `ask` takes no lock.
  if (sources.shared_folder) {
    endpoint.shared = SharedAccountCache<AccountProfile>{
        .folder = *sources.shared_folder,
        .name = k_shared_name,
        .format = {read_profile_cache_file, write_profile_cache_file},
        .ttl = ttl,
        .session_file = transcript_cache_file(transcript_path, k_cache_suffix),
        .wait = sources.wait,
    };
  }
  return endpoint.ask(*token);
}

SharedCacheState shared_profile_cache_state(const std::filesystem::path& folder, const std::string& fingerprint,
                                            std::uint64_t now) {
  return shared_cache_state<AccountProfile>(folder, k_shared_name, {read_profile_cache_file, write_profile_cache_file},
                                            fingerprint, now);
}

ProfileSources live_profile_sources() {
  return {platform::now_epoch_seconds,
          [](std::string token) -> Fetched<AccountProfile> {
            // A new `RetryAdvice` per request, so one answer's wait never carries over to the
            // next; its value lets `CachedEndpoint` lengthen the cooldown.
            auto advice = std::make_shared<RetryAdvice>();
            auto profile = fetch_profile_with_timeout(std::move(token), process_network_budget(), advice);
            return {std::move(profile), advice->get()};
          },
          platform::vexel_cache_folder(), live_request_wait()};
}

std::optional<AccountProfile> get_account_profile(const Context& context, const VexelConfig& config) {
  return compute_account_profile(context, config, live_profile_sources());
}

}  // namespace vexel
