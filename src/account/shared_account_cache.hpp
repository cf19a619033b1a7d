#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/failure_cooldown.hpp"
#include "account/request_lock.hpp"

/// What every session of one account shares, in vexel's own cache folder, so
/// that five sessions open at once ask the account service once, not five
/// times: the answer last fetched, the failure cooldown, and the lock that
/// lets one process at a time ask.
namespace vexel {

class NetworkBudget;

/// Whether a cache read may give an answer past its freshness.
enum class AllowStale { no, yes };

/// How an endpoint's cache file is read and written, wherever it lies.
template <typename T>
struct CacheFileFormat {
  std::optional<T> (*read)(const std::filesystem::path& file, AllowStale allow_stale,
                           const std::optional<std::string>& fingerprint, std::uint64_t now);
  void (*write)(const std::filesystem::path& file, const T& answer, std::uint64_t ttl,
                const std::optional<std::string>& fingerprint, std::uint64_t now);
};

/// The files of one endpoint for one account: "{name}-{fingerprint}", its
/// "-fail" cooldown marker and its ".lock".
struct SharedAccountFiles {
  std::filesystem::path cache;
  std::filesystem::path cooldown;
  std::filesystem::path lock;
};
SharedAccountFiles shared_account_files(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view fingerprint);

/// How a render waits for another process's request: within its own network
/// budget, a short pause at a time.
struct RequestWait {
  NetworkBudget* budget = nullptr;
  EpochMillisClock now_ms;
  std::function<void(std::chrono::milliseconds)> pause;

  /// How long a lock taken now is held: what remains of the budget, and a
  /// little for writing the answer. Starts the budget.
  std::chrono::milliseconds hold() const;
  /// The longest any holder may keep the lock: a whole budget and the same little.
  std::chrono::milliseconds max_hold() const;
  /// Pauses before looking again; false, without pausing, once the budget is spent.
  bool pause_within_budget() const;
  /// Whether any of the budget remains.
  bool time_left() const;
};

/// The live wait: the process's budget, the wall clock and a real pause.
RequestWait live_request_wait();

/// One endpoint's shared answers for every account of the user.
template <typename T>
struct SharedAccountCache {
  std::filesystem::path folder;  ///< vexel's own cache folder
  std::string_view name;         ///< the endpoint's part of every file name, as "usage-limits"
  CacheFileFormat<T> format;
  std::uint64_t ttl = 0;  ///< how long an answer this render fetches stays fresh
  /// The session's own cache file, which a shared answer is copied into.
  std::optional<std::filesystem::path> session_file;
  RequestWait wait;
};

/// How one account's shared answer of an endpoint stands at a moment: what
/// the next render of any session would find.
struct SharedCacheState {
  enum class Answer { none, fresh, stale };
  Answer answer = Answer::none;
  /// The epoch second a failure cooldown ends, while one is on.
  std::optional<std::uint64_t> cooling_until;
};

/// The state of the answers `format` keeps for the login `fingerprint` in
/// `folder` under `name`, at the epoch second `now`. Reads only.
template <typename T>
SharedCacheState shared_cache_state(const std::filesystem::path& folder, std::string_view name,
                                    CacheFileFormat<T> format, const std::string& fingerprint, std::uint64_t now) {
  const SharedAccountFiles files = shared_account_files(folder, name, fingerprint);
  SharedCacheState state;
  if (format.read(files.cache, AllowStale::no, fingerprint, now))
    state.answer = SharedCacheState::Answer::fresh;
  else if (format.read(files.cache, AllowStale::yes, fingerprint, now))
    state.answer = SharedCacheState::Answer::stale;
  state.cooling_until = FailureCooldown(files.cooldown).ends_at(now);
  return state;
}

/// Copies the shared cache file `from` as it is (its expiry with it) into the
/// session's cache file `to`. Failures are ignored.
void copy_cache_file(const std::filesystem::path& from, const std::filesystem::path& to);

/// Logs, at debug level, that another process was asking: "{label}: waiting
/// for another vexel's request", and at warning level that the budget ran out first.
void log_waiting_for_other_request(std::string_view label, std::string_view target);
void log_gave_up_waiting(std::string_view label, std::string_view target);

}  // namespace vexel
