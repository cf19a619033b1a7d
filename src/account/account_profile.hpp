#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "account/cached_endpoint.hpp"
#include "account/retry_after.hpp"
#include "config/config.hpp"
#include "session/context.hpp"

/// The account service's profile endpoint and its cache beside the transcript.
namespace vexel {

/// Who is logged in, from the account service's profile endpoint. Field order
/// is the order of the cache file.
struct AccountProfile {
  std::optional<std::string> account_display_name;
  std::optional<std::string> account_email;
  std::optional<std::string> organization_name;
  std::optional<std::string> organization_tier;
  std::optional<std::string> organization_type;

  bool operator==(const AccountProfile&) const = default;
};

/// A profile response body as `AccountProfile`, or why it is not one.
tl::expected<AccountProfile, std::string> parse_profile_response(std::string_view body);

/// One GET of "/api/oauth/profile" with `token`; the profile or an error text.
tl::expected<AccountProfile, std::string> fetch_profile(const std::string& token, RetryAdvice* advice = nullptr);

class NetworkBudget;

/// `fetch_profile` on a worker thread that the caller waits for at most what
/// remains of the process's two-second network budget (shared with the usage
/// fetch); nothing on failure or time-out, after a warning saying which.
std::optional<AccountProfile> fetch_profile_with_timeout(std::string token);
/// The same within `budget`.
std::optional<AccountProfile> fetch_profile_with_timeout(std::string token, NetworkBudget& budget);
/// The same, telling `advice` the wait a 429 or 503 answer asked for.
std::optional<AccountProfile> fetch_profile_with_timeout(std::string token, NetworkBudget& budget,
                                                         std::shared_ptr<RetryAdvice> advice);

/// The cache file's content: compact JSON, members in their fixed order.
std::string profile_cache_envelope(const AccountProfile& profile, std::uint64_t expires_at,
                                   const std::optional<std::string>& fingerprint);

/// The cached profile beside `transcript_path`: fresh at `now` unless
/// `allow_stale`; with a fingerprint, only an entry fetched with that login.
std::optional<AccountProfile> read_profile_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                 const std::optional<std::string>& fingerprint, std::uint64_t now);

/// The same from the cache file `file`, wherever it lies.
std::optional<AccountProfile> read_profile_cache_file(const std::filesystem::path& file, AllowStale allow_stale,
                                                      const std::optional<std::string>& fingerprint, std::uint64_t now);

/// Replaces the cached profile, fresh for `ttl` seconds from `now`.
void write_profile_cache(const std::string& transcript_path, const AccountProfile& profile, std::uint64_t ttl,
                         const std::optional<std::string>& fingerprint, std::uint64_t now);
/// The same in the cache file `file`.
void write_profile_cache_file(const std::filesystem::path& file, const AccountProfile& profile, std::uint64_t ttl,
                              const std::optional<std::string>& fingerprint, std::uint64_t now);

/// The profile answers every session of the login `fingerprint` shares in
/// vexel's cache folder `folder`, as they stand at `now`.
SharedCacheState shared_profile_cache_state(const std::filesystem::path& folder, const std::string& fingerprint,
                                            std::uint64_t now);

/// What `compute_account_profile` reaches outside the session and the files.
using ProfileSources = EndpointSources<AccountProfile>;

/// The profile for this session: the cache while fresh, else the endpoint,
/// else a stale entry of the same login. A failed fetch starts a 30-second
/// cooldown (a marker beside the cache) in which the endpoint is not asked and
/// the stale entry answers. Nothing without a transcript path.
std::optional<AccountProfile> compute_account_profile(const Context& context, const VexelConfig& config,
                                                      const ProfileSources& sources);

/// The sources of a real render: the wall clock, the profile endpoint and
/// vexel's own cache folder, shared by every session.
ProfileSources live_profile_sources();

/// `compute_account_profile` with the live sources.
std::optional<AccountProfile> get_account_profile(const Context& context, const VexelConfig& config);

}  // namespace vexel
