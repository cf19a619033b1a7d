#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/failure_cooldown.hpp"

/// How a render asks an account-service endpoint: a fresh cached answer of
/// the same login, else (outside a failure cooldown) the endpoint within the
/// network budget, else a stale cached answer of the same login.
namespace vexel {

/// First 16 lower-case hex characters of the token's SHA-256: tells logins
/// apart without storing any part of the token.
std::string fingerprint_token(std::string_view token);

/// Whether a cache read may give an answer past its freshness.
enum class AllowStale { no, yes };

/// What asking an endpoint reaches outside the files: the clock and the
/// endpoint itself, so that tests can stand in for both.
template <typename T>
struct EndpointSources {
  /// Epoch seconds.
  std::function<std::uint64_t()> now;
  /// One request within the network budget; nothing, after a warning, on failure.
  std::function<std::optional<T>(std::string token)> fetch;
};

/// Where an endpoint's answers are kept between renders. A pair of calls
/// rather than a file, so that caches compose: one kept for the whole
/// account can stand behind the transcript's without changing the flow.
template <typename T>
struct EndpointCache {
  /// The answer fetched with the login `fingerprint` (of any login without
  /// one), only while fresh at `now` unless `allow_stale`.
  std::function<std::optional<T>(AllowStale allow_stale, const std::optional<std::string>& fingerprint,
                                 std::uint64_t now)>
      read;
  /// Replaces the cached answer with `answer`, fetched with the login
  /// `fingerprint` and written at `now`.
  std::function<void(const T& answer, const std::string& fingerprint, std::uint64_t now)> write;
};

/// An endpoint's cache file beside the transcript, as its reader and writer
/// take it: the transcript path first, and a time-to-live for the writer.
template <typename T>
struct TranscriptCacheFile {
  std::optional<T> (*read)(const std::string& transcript_path, AllowStale allow_stale,
                           const std::optional<std::string>& fingerprint, std::uint64_t now);
  void (*write)(const std::string& transcript_path, const T& answer, std::uint64_t ttl,
                const std::optional<std::string>& fingerprint, std::uint64_t now);
};

/// `file` beside `transcript_path` (which must outlive the result) as an
/// endpoint's cache whose answers stay fresh for `ttl` seconds.
template <typename T>
EndpointCache<T> cache_beside_transcript(TranscriptCacheFile<T> file, const std::string& transcript_path,
                                         std::uint64_t ttl) {
  EndpointCache<T> cache;
  cache.read = [file, &transcript_path](AllowStale allow_stale, const std::optional<std::string>& fingerprint,
                                        std::uint64_t now) {
    return file.read(transcript_path, allow_stale, fingerprint, now);
  };
  cache.write = [file, &transcript_path, ttl](const T& answer, const std::string& fingerprint, std::uint64_t now) {
    file.write(transcript_path, answer, ttl, fingerprint, now);
  };
  return cache;
}

/// Logs, at debug level, that a cooldown kept the endpoint from being asked:
/// "{label}: skipping OAuth (recent failure cooldown)".
void log_cooldown_skip(std::string_view label, std::string_view target);

/// One endpoint with its cache and its cooldown.
template <typename T>
struct CachedEndpoint {
  std::string_view label;   ///< starts its log lines, as "vexel.usage_limits"
  std::string_view target;  ///< where they are logged
  EndpointCache<T> cache;
  FailureCooldown cooldown;
  const EndpointSources<T>& sources;

  /// The answer for the login of `token`. A failed fetch starts the cooldown;
  /// an answer cached for another login is never served.
  std::optional<T> ask(const std::string& token) const {
    const std::string fingerprint = fingerprint_token(token);
    if (auto fresh = cache.read(AllowStale::no, fingerprint, sources.now())) return fresh;
    if (cooldown.active(sources.now())) {
      log_cooldown_skip(label, target);
      return cache.read(AllowStale::yes, fingerprint, sources.now());
    }
    if (auto fetched = sources.fetch(token)) {
      cache.write(*fetched, fingerprint, sources.now());
      return fetched;
    }
    cooldown.start(sources.now());
    return cache.read(AllowStale::yes, fingerprint, sources.now());
  }

  /// The answer when no token can be read. The endpoint cannot be asked, so
  /// this counts as a failure; the cache serves what it holds of any login,
  /// a fresh answer first.
  std::optional<T> cached_without_token() const {
    cooldown.start(sources.now());
    if (auto fresh = cache.read(AllowStale::no, std::nullopt, sources.now())) return fresh;
    // The cooldown was just started, unless its marker could not be written.
    if (cooldown.active(sources.now())) log_cooldown_skip(label, target);
    return cache.read(AllowStale::yes, std::nullopt, sources.now());
  }
};

}  // namespace vexel
