#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/failure_cooldown.hpp"
#include "account/retry_after.hpp"
#include "account/shared_account_cache.hpp"

/// How a render asks an account-service endpoint: a fresh cached answer of
/// the same login, else (outside a failure cooldown) the endpoint within the
/// network budget, else a stale cached answer of the same login.
namespace vexel {

/// First 16 lower-case hex characters of the token's SHA-256: tells logins
/// apart without storing any part of the token.
std::string fingerprint_token(std::string_view token);

/// What one request gave: the answer, or on failure how long the service
/// asked to be left alone, when it said so.
template <typename T>
struct Fetched {
  Fetched(std::optional<T> answer = std::nullopt, std::optional<std::chrono::seconds> retry_after = std::nullopt)
      : answer(std::move(answer)), retry_after(retry_after) {}
  std::optional<T> answer;
  std::optional<std::chrono::seconds> retry_after;
};

/// What asking an endpoint reaches outside the files: the clock and the
/// endpoint itself, so that tests can stand in for both.
template <typename T>
struct EndpointSources {
  /// Epoch seconds.
  std::function<std::uint64_t()> now;
  /// One request within the network budget; no answer, after a warning, on failure.
  std::function<Fetched<T>(std::string token)> fetch;
  /// vexel's own cache folder, where every session of an account shares its
  /// answers; without one each session keeps its own alone.
  std::optional<std::filesystem::path> shared_folder = std::nullopt;
  /// How a render waits for another process asking for the same account.
  RequestWait wait = {};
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

/// One endpoint with its cache and its cooldown, and in front of the network
/// the answers every session of the account shares, when there is a place
/// for them.
template <typename T>
struct CachedEndpoint {
  std::string_view label;   ///< starts its log lines, as "vexel.usage_limits"
  std::string_view target;  ///< where they are logged
  EndpointCache<T> cache;
  FailureCooldown cooldown;
  const EndpointSources<T>& sources;
  std::optional<SharedAccountCache<T>> shared = std::nullopt;

  /// The answer for the login of `token`. A failed fetch starts the cooldown
  /// (longer when the service asked for it); an answer cached for another
  /// login is never served. With a shared place, an answer another session
  /// fetched for the account serves this one too, and only one process at a
  /// time asks the service for the account.
  std::optional<T> ask(const std::string& token) const {
    const std::string fingerprint = fingerprint_token(token);
    if (auto fresh = cache.read(AllowStale::no, fingerprint, sources.now())) return fresh;
    if (!shared) {
      if (cooldown.active(sources.now())) {
        log_cooldown_skip(label, target);
        return cache.read(AllowStale::yes, fingerprint, sources.now());
      }
      return fetch_and_keep(token, fingerprint, nullptr);
    }
    return ask_once_per_account(token, fingerprint);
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

 private:
  std::optional<T> ask_once_per_account(const std::string& token, const std::string& fingerprint) const {
    const SharedAccountFiles files = shared_account_files(shared->folder, shared->name, fingerprint);
    const FailureCooldown shared_cooldown(files.cooldown);
    auto adopt_fresh = [&]() -> std::optional<T> {
      auto answer = shared->format.read(files.cache, AllowStale::no, fingerprint, sources.now());
      if (answer && shared->session_file) copy_cache_file(files.cache, *shared->session_file);
      return answer;
    };
    auto stale = [&]() -> std::optional<T> {
      if (auto own = cache.read(AllowStale::yes, fingerprint, sources.now())) return own;
      return shared->format.read(files.cache, AllowStale::yes, fingerprint, sources.now());
    };
    auto cooling = [&] { return cooldown.active(sources.now()) || shared_cooldown.active(sources.now()); };

    for (bool waited = false;; waited = true) {
      if (auto answer = adopt_fresh()) return answer;
      if (cooling()) {
        log_cooldown_skip(label, target);
        return stale();
      }
      // A lock taken with no network time left could only fail, and its
      // failure would keep every session away for the cooldown.
      if (waited && !shared->wait.time_left()) {
        log_gave_up_waiting(label, target);
        return stale();
      }
      RequestLock::Refusal refusal = RequestLock::Refusal::held;
      auto lock = RequestLock::try_acquire(files.lock, shared->wait.hold(), shared->wait.max_hold(),
                                           shared->wait.now_ms, &refusal);
      if (lock) {
        // The previous holder may have finished between the look above and the lock.
        if (auto answer = adopt_fresh()) return answer;
        if (cooling()) return stale();
        return fetch_and_keep(token, fingerprint, &files);
      }
      // Without a place for the lock there is nobody to wait for either.
      if (refusal == RequestLock::Refusal::no_files) return fetch_and_keep(token, fingerprint, &files);
      if (!waited) log_waiting_for_other_request(label, target);
      if (!shared->wait.pause_within_budget()) {
        log_gave_up_waiting(label, target);
        return stale();
      }
    }
  }

  std::optional<T> fetch_and_keep(const std::string& token, const std::string& fingerprint,
                                  const SharedAccountFiles* files) const {
    Fetched<T> fetched = sources.fetch(token);
    const std::uint64_t now = sources.now();
    if (fetched.answer) {
      cache.write(*fetched.answer, fingerprint, now);
      if (files) shared->format.write(files->cache, *fetched.answer, shared->ttl, fingerprint, now);
      return std::move(fetched.answer);
    }
    // A service that said when to come back is left alone until then, by
    // every session of the account.
    std::uint64_t length = k_fetch_cooldown_seconds;
    if (fetched.retry_after)
      length = std::max<std::uint64_t>(length, static_cast<std::uint64_t>(fetched.retry_after->count()));
    cooldown.start(now, length);
    if (files) FailureCooldown(files->cooldown).start(now, length);
    auto own = cache.read(AllowStale::yes, fingerprint, now);
    if (own || !files) return own;
    return shared->format.read(files->cache, AllowStale::yes, fingerprint, now);
  }
};

}  // namespace vexel
