#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "account/cached_endpoint.hpp"
#include "account/usage_client.hpp"
#include "config/config.hpp"
#include "session/context.hpp"

/// Where a render's usage data comes from: the session's rate_limits, the
/// cache beside the transcript, or the usage endpoint, with a 30-second
/// cooldown after a failed fetch.
namespace vexel {

/// The cache file's content: compact JSON, members in their fixed order.
std::string usage_cache_envelope(const UsageLimitsData& data, std::uint64_t expires_at,
                                 const std::optional<std::string>& fingerprint);

/// The cached usage data beside `transcript_path`: fresh entries only unless
/// `allow_stale`; with a fingerprint, only entries fetched with that login.
std::optional<UsageLimitsData> read_usage_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                const std::optional<std::string>& fingerprint);
/// The same at the epoch second `now`. An entry is fresh while now is before
/// its expiry and before both windows' reset times.
std::optional<UsageLimitsData> read_usage_cache(const std::string& transcript_path, AllowStale allow_stale,
                                                const std::optional<std::string>& fingerprint, std::uint64_t now);

/// The same from the cache file `file`, wherever it lies.
std::optional<UsageLimitsData> read_usage_cache_file(const std::filesystem::path& file, AllowStale allow_stale,
                                                     const std::optional<std::string>& fingerprint, std::uint64_t now);

/// Replaces the cache entry with `data`, fresh for `ttl` seconds from `now`.
void write_usage_cache(const std::string& transcript_path, const UsageLimitsData& data, std::uint64_t ttl,
                       const std::optional<std::string>& fingerprint, std::uint64_t now);
/// The same in the cache file `file`.
void write_usage_cache_file(const std::filesystem::path& file, const UsageLimitsData& data, std::uint64_t ttl,
                            const std::optional<std::string>& fingerprint, std::uint64_t now);

/// The usage answers every session of the login `fingerprint` shares in
/// vexel's cache folder `folder`, as they stand at `now`.
SharedCacheState shared_usage_cache_state(const std::filesystem::path& folder, const std::string& fingerprint,
                                          std::uint64_t now);

/// What `compute_usage_limits` reaches outside the session and the files.
using UsageSources = EndpointSources<UsageLimitsData>;

/// The sources of a real render: the wall clock, the usage endpoint and
/// vexel's own cache folder, shared by every session.
UsageSources live_usage_sources();

/// One computation of the usage data, without the per-process memo.
std::optional<UsageLimitsData> compute_usage_limits(const Context& context, const VexelConfig& config,
                                                    const UsageSources& sources);

/// The usage data of this render, computed once per process, so that several
/// usage tokens cause at most one fetch.
std::optional<UsageLimitsData> get_usage_limits(const Context& context, const VexelConfig& config);

}  // namespace vexel
