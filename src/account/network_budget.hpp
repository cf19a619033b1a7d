#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tl/expected.hpp>

/// The time a render may wait for the network, and the fetches bounded by it.
namespace vexel {

/// How long a render waits for the network, all its fetches together.
inline constexpr std::chrono::milliseconds k_network_budget{2000};

/// The time one render may spend waiting for the network, shared by all its
/// fetches, so a hung service costs the usage and the profile one wait, not
/// one each. The first fetch starts it; every later one may wait only for
/// what remains. Used from the rendering thread only.
class NetworkBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit NetworkBudget(
      std::chrono::milliseconds total = k_network_budget, Clock clock = [] { return std::chrono::steady_clock::now(); })
      : m_total(total), m_clock(std::move(clock)) {}

  /// How long a fetch starting now may be waited for: all of the budget for
  /// the first, which starts it; the rest of it for later ones; zero once
  /// it is spent.
  std::chrono::milliseconds claim();
  std::chrono::milliseconds total() const { return m_total; }
  /// Whether a fetch (or a wait for another process's) has claimed it yet.
  bool started() const { return m_end.has_value(); }

 private:
  std::chrono::milliseconds m_total;
  Clock m_clock;
  std::optional<std::chrono::steady_clock::time_point> m_end;
};

/// The budget of this process: one process renders one status line.
NetworkBudget& process_network_budget();

/// A fetch's result, or nothing when it timed out (or ended without a result).
template <typename T>
using FetchOutcome = std::optional<tl::expected<T, std::string>>;

/// Runs `fetch` on a detached worker thread and waits for its one result
/// until `deadline` after starting it, on a monotonic clock. A worker still
/// running then is abandoned: its late result is dropped, and the process may
/// end under it. A worker that cannot be started counts as a failed fetch.
template <typename T>
FetchOutcome<T> run_with_deadline(std::function<tl::expected<T, std::string>()> fetch,
                                  std::chrono::milliseconds deadline) {
  // Shared by the caller and the worker, so whichever lets go last frees it.
  struct Channel {
    std::mutex mutex;
    std::condition_variable ready;
    FetchOutcome<T> message;
    bool closed = false;
  };
  auto channel = std::make_shared<Channel>();
  auto started = std::chrono::steady_clock::now();
  try {
    std::thread([channel, fetch = std::move(fetch)]() {
      FetchOutcome<T> result;
      try {
        result = fetch();
      } catch (...) {
        // Ends without a message; the caller sees a closed, empty channel.
      }
      std::lock_guard lock(channel->mutex);
      channel->message = std::move(result);
      channel->closed = true;
      channel->ready.notify_one();
    }).detach();
  } catch (const std::system_error& error) {
    return tl::expected<T, std::string>(tl::unexpect, std::string("cannot start a worker thread: ") + error.what());
  }
  std::unique_lock lock(channel->mutex);
  channel->ready.wait_until(lock, started + deadline, [&] { return channel->closed; });
  if (!channel->closed) return std::nullopt;
  return std::move(channel->message);
}

/// Logs a failed fetch: "{label}: API fetch failed: {error}" at warning level.
void log_fetch_failure(std::string_view label, std::string_view target, std::string_view error);

/// How much of the budget a fetch that timed out had been given.
enum class FetchWait {
  whole,      ///< all of it
  remainder,  ///< what an earlier fetch had left: `waited`
  none_left,  ///< nothing, so it was never started
};
/// Logs a fetch without a result in time: "{label}: API fetch timed out after
/// {seconds}s", the budget's length, with a detail when the fetch had less.
void log_fetch_timeout(std::string_view label, std::string_view target, std::chrono::milliseconds budget,
                       FetchWait wait = FetchWait::whole, std::chrono::milliseconds waited = {});

/// `run_with_deadline` within what remains of `budget`, logging why there is
/// no data under `label` and `target`. With nothing left the fetch is not
/// started at all.
template <typename T>
std::optional<T> fetch_within_budget(std::string_view label, std::string_view target,
                                     std::function<tl::expected<T, std::string>()> fetch, NetworkBudget& budget) {
  const std::chrono::milliseconds wait = budget.claim();
  if (wait <= std::chrono::milliseconds::zero()) {
    log_fetch_timeout(label, target, budget.total(), FetchWait::none_left);
    return std::nullopt;
  }
  FetchOutcome<T> outcome = run_with_deadline<T>(std::move(fetch), wait);
  if (!outcome) {
    log_fetch_timeout(label, target, budget.total(), wait < budget.total() ? FetchWait::remainder : FetchWait::whole,
                      wait);
    return std::nullopt;
  }
  if (!*outcome) {
    log_fetch_failure(label, target, outcome->error());
    return std::nullopt;
  }
  return std::move(**outcome);
}

/// The same with a budget of its own, `length` long.
template <typename T>
std::optional<T> fetch_within_budget(std::string_view label, std::string_view target,
                                     std::function<tl::expected<T, std::string>()> fetch,
                                     std::chrono::milliseconds length = k_network_budget) {
  NetworkBudget own(length);
  return fetch_within_budget<T>(label, target, std::move(fetch), own);
}

}  // namespace vexel
