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

/// Network fetches that the status line waits for only so long.
namespace vexel {

/// How long a render waits for a fetch worker, from the moment it starts.
inline constexpr std::chrono::milliseconds k_fetch_deadline{2000};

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
/// Logs a fetch past its deadline: "{label}: API fetch timed out after {seconds}s".
void log_fetch_timeout(std::string_view label, std::string_view target, std::chrono::milliseconds deadline);

/// `run_with_deadline`, logging why there is no data under `label` and `target`.
template <typename T>
std::optional<T> fetch_with_deadline(std::string_view label, std::string_view target,
                                     std::function<tl::expected<T, std::string>()> fetch,
                                     std::chrono::milliseconds deadline = k_fetch_deadline) {
  FetchOutcome<T> outcome = run_with_deadline<T>(std::move(fetch), deadline);
  if (!outcome) {
    log_fetch_timeout(label, target, deadline);
    return std::nullopt;
  }
  if (!*outcome) {
    log_fetch_failure(label, target, outcome->error());
    return std::nullopt;
  }
  return std::move(**outcome);
}

}  // namespace vexel
