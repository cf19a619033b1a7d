#include "account/request_lock.hpp"

#include <charconv>
#include <utility>

#include "platform/file.hpp"

namespace vexel {
namespace {

// The largest lock file read: a deadline and sixteen hex digits.
constexpr std::size_t k_max_lock_bytes = 256;

std::optional<std::uint64_t> deadline_of(std::string_view content) {
  std::uint64_t deadline = 0;
  auto [end, error] = std::from_chars(content.data(), content.data() + content.size(), deadline);
  if (error != std::errc() || end == content.data()) return std::nullopt;
  return deadline;
}

// True when nobody should wait for the lock at `path` any longer.
bool abandoned(const std::filesystem::path& path, std::chrono::milliseconds max_hold, std::uint64_t now) {
  auto content = platform::read_file(path, k_max_lock_bytes);
  if (!content) return false;  // gone already, or unreadable: the next attempt tells
  const auto max_ms = static_cast<std::uint64_t>(max_hold.count());
  if (auto deadline = deadline_of(*content)) return now >= *deadline || *deadline - now > max_ms;
  // Killed between creating the file and writing it: judged by its age.
  auto info = platform::file_info(path);
  if (!info || !info->modified) return false;
  auto modified = std::chrono::duration_cast<std::chrono::milliseconds>(info->modified->time_since_epoch()).count();
  auto age = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(modified);
  return age > max_hold.count() || age < -max_hold.count();
}

}  // namespace

RequestLock::RequestLock(RequestLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_content(std::exchange(other.m_content, std::string())) {}

RequestLock::~RequestLock() {
  if (m_content.empty()) return;
  // Only a lock that is still this holder's: past its deadline another
  // process may have replaced it.
  auto content = platform::read_file(m_path, k_max_lock_bytes);
  if (content && *content == m_content) (void)platform::remove_file(m_path);
}

std::optional<RequestLock> RequestLock::try_acquire(const std::filesystem::path& path, std::chrono::milliseconds hold,
                                                    std::chrono::milliseconds max_hold, const EpochMillisClock& now,
                                                    Refusal* refusal) {
  auto refuse = [refusal](Refusal why) {
    if (refusal != nullptr) *refusal = why;
    return std::nullopt;
  };
  (void)platform::create_folders(path.parent_path());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::uint64_t at = now();
    std::string content =
        std::to_string(at + static_cast<std::uint64_t>(hold.count())) + " " + platform::random_name_part();
    if (platform::create_new_file(path, content)) return RequestLock(path, std::move(content));
    if (!platform::file_info(path)) return refuse(Refusal::no_files);
    // Once only: a second process replacing the same abandoned lock at the
    // same moment leaves two holders for one request each, and no more.
    if (attempt > 0 || !abandoned(path, max_hold, at)) break;
    (void)platform::remove_file(path);
  }
  return refuse(Refusal::held);
}

std::uint64_t epoch_millis_now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace vexel
