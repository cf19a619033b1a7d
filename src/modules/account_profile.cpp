/*
 * Fetches the signed-in account's profile from the account service, parses it, and caches it per
 * transcript in a JSON envelope that holds an expiry time and a fingerprint of the access token.
 * compute_account_profile ties these together in a fixed order. It reads the token, then returns a
 * fresh cache entry whose fingerprint matches. Failing that, it fetches under a deadline and
 * writes the result back, and if the fetch yields nothing it falls back to a stale entry for the
 * same fingerprint. The clock and the fetch function arrive through ProfileSources, and
 * get_account_profile supplies the real ones.
 */
#include "modules/account_profile.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "cache.hpp"
#include "credentials.hpp"
#include "log.hpp"
#include "modules/account_service.hpp"
#include "modules/fetch.hpp"
#include "modules/usage_cache.hpp"
#include "platform/clock.hpp"
#include "platform/file.hpp"
#include "strict_json.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_cache_suffix = "-account-profile";
// The default cache lifetime in seconds (one day), used when the config sets no ttl.
constexpr std::uint64_t k_default_ttl = 86400;

using nlohmann::json;
using nlohmann::ordered_json;

// A JSON null counts as absent, so both a missing member and "name": null leave the target
// optional empty instead of failing the type check.
const json* member(const json& object, const char* name) {
  auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Reads the optional string members of one object; false on a wrong type.
struct TextMember {
  const char* name;
  // The target is a reference written in place, so read_texts fills the caller's optionals
  // directly.
  std::optional<std::string>& target;
};
// Stops at the first member of the wrong type. Members read before it stay written, so on false
// every caller here discards the partly filled profile.
bool read_texts(const json& object, std::initializer_list<TextMember> members, std::string* error = nullptr) {
  for (const TextMember& m : members) {
    const json* value = member(object, m.name);
    if (value == nullptr) continue;
    if (!value->is_string()) {
      if (error) *error = "invalid type for `" + std::string(m.name) + "`, expected a string";
      return false;
    }
    m.target = value->get<std::string>();
  }
  return true;
}

// Reads the cache envelope's data object, whose keys are the flat names written by
// profile_cache_envelope rather than the nested names of the service response.
bool read_profile_data(const json& data, AccountProfile& profile) {
  return data.is_object() && read_texts(data, {{"account_display_name", profile.account_display_name},
                                               {"account_email", profile.account_email},
                                               {"organization_name", profile.organization_name},
                                               {"organization_tier", profile.organization_tier},
                                               {"organization_type", profile.organization_type}});
}

ordered_json optional_text(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

tl::expected<AccountProfile, std::string> parse_profile_response(std::string_view body) {
  auto response = parse_strict_json(body);
  if (!response) return tl::unexpected(response.error());
  if (!response->is_object()) return tl::unexpected(std::string("invalid type: expected struct ApiResponse"));
  AccountProfile profile;
  std::string error;
  // Both account and organization are optional in the response. A missing or null member leaves
  // its fields empty, but a present non-object is an error.
  if (const json* account = member(*response, "account")) {
    if (!account->is_object())
      return tl::unexpected(std::string("invalid type for `account`, expected struct AccountObject"));
    if (!read_texts(*account, {{"display_name", profile.account_display_name}, {"email", profile.account_email}},
                    &error))
      return tl::unexpected(error);
  }
  if (const json* organization = member(*response, "organization")) {
    if (!organization->is_object())
      return tl::unexpected(std::string("invalid type for `organization`, expected struct OrganizationObject"));
    if (!read_texts(*organization,
                    {{"name", profile.organization_name},
                     {"rate_limit_tier", profile.organization_tier},
                     {"organization_type", profile.organization_type}},
                    &error))
      return tl::unexpected(error);
  }
  return profile;
}

tl::expected<AccountProfile, std::string> fetch_profile(const std::string& token) {
  auto body = account_service_get("/api/oauth/profile", token);
  if (!body) return tl::unexpected(body.error());
  auto profile = parse_profile_response(*body);
  if (!profile) return tl::unexpected("unexpected response format: " + profile.error());
  return profile;
}

std::optional<AccountProfile> fetch_profile_with_timeout(std::string token) {
  return fetch_with_deadline<AccountProfile>("vexel.account", "vexel::modules",
                                             [token = std::move(token)] { return fetch_profile(token); });
}

// ordered_json keeps insertion order, so the file lists data, expires_at and token_fingerprint as
// written. Absent fields are stored as null, which read_profile_data reads back as absent.
std::string profile_cache_envelope(const AccountProfile& profile, std::uint64_t expires_at,
                                   const std::optional<std::string>& fingerprint) {
  ordered_json data = ordered_json::object();
  data["account_display_name"] = optional_text(profile.account_display_name);
  data["account_email"] = optional_text(profile.account_email);
  data["organization_name"] = optional_text(profile.organization_name);
  data["organization_tier"] = optional_text(profile.organization_tier);
  data["organization_type"] = optional_text(profile.organization_type);
  ordered_json envelope = ordered_json::object();
  envelope["data"] = std::move(data);
  envelope["expires_at"] = expires_at;
  envelope["token_fingerprint"] = optional_text(fingerprint);
  return envelope.dump();
}

std::optional<AccountProfile> read_profile_cache(const std::string& transcript_path, bool allow_stale,
                                                 const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  if (!file) return std::nullopt;
  auto text = platform::read_file(*file);
  if (!text) return std::nullopt;
  auto envelope = parse_strict_json(*text);
  if (!envelope || !envelope->is_object()) return std::nullopt;

  const json* expires_at = member(*envelope, "expires_at");
  const json* data = member(*envelope, "data");
  // expires_at must be an unsigned JSON number. A negative or fractional value, or a missing data
  // member, makes the whole entry unusable.
  if (expires_at == nullptr || !expires_at->is_number_unsigned() || data == nullptr) return std::nullopt;
  std::optional<std::string> stored_fingerprint;
  AccountProfile profile;
  if (!read_texts(*envelope, {{"token_fingerprint", stored_fingerprint}}) || !read_profile_data(*data, profile))
    return std::nullopt;

  // When a fingerprint is given, an entry is rejected if the stored one differs, including when
  // none was stored. With no fingerprint given, any entry passes.
  if (fingerprint && stored_fingerprint != fingerprint) return std::nullopt;
  // Fresh means strictly before expiry: with expires_at 1000, now 999 returns the profile and now
  // 1000 does not, unless allow_stale is set.
  if (allow_stale || now < expires_at->get<std::uint64_t>()) return profile;
  return std::nullopt;
}

void write_profile_cache(const std::string& transcript_path, const AccountProfile& profile, std::uint64_t ttl,
                         const std::optional<std::string>& fingerprint, std::uint64_t now) {
  auto file = transcript_cache_file(transcript_path, k_cache_suffix);
  if (!file) return;
  // Clamps instead of wrapping. With now near the top of the range, now + ttl would overflow to a
  // small value and mark the entry as already expired.
  std::uint64_t expires_at =
      now > std::numeric_limits<std::uint64_t>::max() - ttl ? std::numeric_limits<std::uint64_t>::max() : now + ttl;
  write_cache_file(*file, profile_cache_envelope(profile, expires_at, fingerprint));
}

std::optional<AccountProfile> compute_account_profile(const Context& context, const VexelConfig& config,
                                                      const ProfileSources& sources) {
  const auto& table = config.account;
  // A transcript path is required because the cache file name is derived from it.
  if ((table && table->disabled.value_or(false)) || !context.transcript_path) return std::nullopt;
  const std::string& transcript_path = *context.transcript_path;

  auto token = read_access_token();
  if (!token) {
    log::warn("vexel::modules::account", "vexel.account: credential retrieval failed: " + token.error());
    return std::nullopt;
  }
  const std::string fingerprint = fingerprint_token(*token);
  // The cache is read only after the token, so an entry stored under a different token's
  // fingerprint is never served.
  if (auto fresh = read_profile_cache(transcript_path, false, fingerprint, sources.now())) return fresh;

  std::uint64_t ttl = table && table->ttl ? *table->ttl : k_default_ttl;
  if (auto fetched = sources.fetch(*token)) {
    write_profile_cache(transcript_path, *fetched, ttl, fingerprint, sources.now());
    return fetched;
  }
  // If the fetch yields nothing, a stale entry for the same token fingerprint is shown rather than
  // nothing.
  return read_profile_cache(transcript_path, true, fingerprint, sources.now());
}

std::optional<AccountProfile> get_account_profile(const Context& context, const VexelConfig& config) {
  return compute_account_profile(context, config, {platform::now_epoch_seconds, fetch_profile_with_timeout});
}

}  // namespace vexel
