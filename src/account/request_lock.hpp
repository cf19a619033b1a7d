#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

/// The lock that lets one vexel process at a time ask the account service
/// for an account, whatever session it renders.
namespace vexel {

/// A wall clock in epoch milliseconds: lock deadlines are read by other
/// processes, which share no monotonic clock with this one on every system.
using EpochMillisClock = std::function<std::uint64_t()>;

/// The lock file `path`, created exclusively and holding its owner's
/// deadline: the epoch millisecond after which nobody waits for the owner any
/// longer. A holder killed on the way (SIGKILL leaves the file behind) so
/// blocks the others only until that deadline, never beyond the network
/// budget it was set from.
class RequestLock {
 public:
  RequestLock(RequestLock&& other) noexcept;
  RequestLock& operator=(RequestLock&&) = delete;
  RequestLock(const RequestLock&) = delete;
  ~RequestLock();

  /// Why `try_acquire` gave no lock.
  enum class Refusal {
    held,      ///< another process holds it, and its deadline has not passed
    no_files,  ///< the lock file cannot be created at all (no folder, no permission)
  };

  /// Takes the lock for `hold` from now, replacing a lock whose holder's
  /// deadline has passed (or lies beyond any budget, after a clock jump).
  /// A lock file without a readable deadline counts as held until it is
  /// `max_hold` old. One attempt: never waits.
  static std::optional<RequestLock> try_acquire(const std::filesystem::path& path, std::chrono::milliseconds hold,
                                                std::chrono::milliseconds max_hold, const EpochMillisClock& now,
                                                Refusal* refusal = nullptr);

 private:
  RequestLock(std::filesystem::path path, std::string content)
      : m_path(std::move(path)), m_content(std::move(content)) {}

  std::filesystem::path m_path;
  std::string m_content;  ///< what this holder wrote: its deadline and a random part
};

/// The wall clock in epoch milliseconds.
std::uint64_t epoch_millis_now();

}  // namespace vexel
