/*
 * Names temporary files after the writing process and clears away those left over beside a target.
 * temporary_suffix gives a name ending of ".tmp-", the process id, "-" and a random part.
 * remove_stale_temporaries lists the target's folder and keeps names that are the target's name
 * plus ".tmp-" and a form writer_of accepts. It removes each such regular file that is older than
 * k_stale_temporary_age or whose writer is no longer running. Failures are not reported: the scan
 * stops, or the file stays.
 */
#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/process.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;

// Exactly 16 lowercase hex digits; uppercase or any other length is refused.
bool is_hex_name_part(std::string_view text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The writer's process id in a temporary file's name after ".tmp-": 0 for the
// older form without one; nothing for a name replace_file never makes.
std::optional<long> writer_of(std::string_view rest) {
  if (is_hex_name_part(rest)) return 0;
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !is_hex_name_part(rest.substr(dash + 1))) return std::nullopt;
  long id = 0;
  // Example: "1234-" then 16 hex digits has its dash at 4, so only "1234" is parsed, giving 1234.
  // A sign, an empty id, zero or an overflow of long gives nothing.
  auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, id);
  if (error != std::errc() || end != rest.data() + dash || id <= 0) return std::nullopt;
  return id;
}

}  // namespace

std::string temporary_suffix() { return ".tmp-" + std::to_string(current_process_id()) + "-" + random_name_part(); }

void remove_stale_temporaries(const fs::path& path) {
  std::error_code error;
  fs::path target = path;
  // A linked target is resolved, so the scan looks beside the file the link points to; a failure
  // here ends the scan.
  if (fs::is_symlink(path, error)) target = fs::canonical(path, error);
  if (error) return;
  const std::string prefix = path_to_utf8(target.filename()) + ".tmp-";
  const auto now = std::chrono::system_clock::now();
  fs::directory_iterator entry(target.parent_path().empty() ? fs::path(".") : target.parent_path(), error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
    const std::string name = path_to_utf8(entry->path().filename());
    if (!name.starts_with(prefix)) continue;
    std::optional<long> writer = writer_of(std::string_view(name).substr(prefix.size()));
    if (!writer) continue;
    std::error_code ignored;
    // Never a link or a folder: only what replace_file itself creates.
    if (!fs::is_regular_file(entry->symlink_status(ignored))) continue;
    auto info = file_info(entry->path());
    const bool old = info && info->modified && now - *info->modified > k_stale_temporary_age;
    // A name in the older form has no writer to check, so only its age can remove it.
    if (old || (*writer != 0 && !process_is_running(*writer))) (void)remove_file(entry->path());
  }
}

}  // namespace vexel::platform
