/*
 * Builds the file names one account's endpoint shares across sessions, and the wait a render
 * spends on another process's request, measured against the process's network budget.
 */
#include "account/shared_account_cache.hpp"

#include <thread>

#include "account/network_budget.hpp"
#include "log.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "session/transcript_cache.hpp"

namespace vexel {
namespace {

// Long enough for the holder to write its answer after the fetch returns.
constexpr std::chrono::milliseconds k_write_grace{500};
// Looking at a small file this often costs nothing next to a request.
constexpr std::chrono::milliseconds k_poll_interval{10};

}  // namespace

SharedAccountFiles shared_account_files(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view fingerprint) {
  // For name "usage-limits" and fingerprint "f" the files are "usage-limits-f",
  // "usage-limits-f-fail" and "usage-limits-f.lock" inside folder.
  const std::string base = std::string(name) + "-" + std::string(fingerprint);
  return {folder / platform::path_from_utf8(base), folder / platform::path_from_utf8(base + "-fail"),
          folder / platform::path_from_utf8(base + ".lock")};
}

// With 1200 ms of budget left, a lock is held for 1700 ms. Because claim starts the budget, taking
// a lock counts against this render's network time.
std::chrono::milliseconds RequestWait::hold() const { return budget->claim() + k_write_grace; }

// With the default budget this is 2500 ms, whatever part of the budget is already spent.
std::chrono::milliseconds RequestWait::max_hold() const { return budget->total() + k_write_grace; }

bool RequestWait::pause_within_budget() const {
  auto left = budget->claim();
  if (left <= std::chrono::milliseconds::zero()) return false;
  // Never pauses past the budget: with 4 ms left the pause is 4 ms, not 10.
  pause(std::min(left, k_poll_interval));
  return true;
}

bool RequestWait::time_left() const { return budget->claim() > std::chrono::milliseconds::zero(); }

RequestWait live_request_wait() {
  // Waiting for another process and fetching draw on the same process budget, so together they
  // cannot exceed one render's network time.
  return {&process_network_budget(), epoch_millis_now,
          [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

void copy_cache_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto content = platform::read_file(from, k_max_cache_bytes);
  // A missing or unreadable source leaves the session file untouched.
  if (content) write_cache_file(to, *content);
}

void log_waiting_for_other_request(std::string_view label, std::string_view target) {
  log::debug(target, std::string(label) + ": waiting for another vexel's request for this account");
}

void log_gave_up_waiting(std::string_view label, std::string_view target) {
  log::warn(target, std::string(label) +
                        ": another vexel's request for this account did not end within this "
                        "render's network time");
}

}  // namespace vexel
