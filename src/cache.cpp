#include "cache.hpp"

#include <system_error>
#include <vector>

#include "platform/file.hpp"
#include "platform/process.hpp"
#include "unicode.hpp"

namespace vexel {
namespace {

bool g_writes_suspended = false;

}  // namespace

std::optional<std::filesystem::path> transcript_cache_file(std::string_view transcript_path, std::string_view suffix) {
  // Components as a path library sees them: no empty pieces from repeated or
  // trailing separators, no "." except a leading one.
  std::vector<std::filesystem::path> parts;
  for (const auto& part : std::filesystem::path(transcript_path)) {
    if (part.empty() || (part == "." && !parts.empty())) continue;
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  const std::filesystem::path& name = parts.back();
  if (name == ".." || name == "." || name.has_root_directory() || name.has_root_name()) return std::nullopt;

  std::filesystem::path parent;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
  std::string stem = name.stem().string();
  if (!is_valid_utf8(stem)) return std::nullopt;
  return parent / "vexel" / (stem + std::string(suffix));
}

void write_cache_file(const std::filesystem::path& file, std::string_view content) {
  if (g_writes_suspended) return;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  // Written beside the file and renamed over it, so a process reading at the
  // same moment sees the old content or the new, never a half-written file.
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(platform::current_process_id());
  if (platform::write_file(temporary, content)) std::filesystem::rename(temporary, file, ignored);
  if (ignored || std::filesystem::exists(temporary, ignored)) std::filesystem::remove(temporary, ignored);
}

void suspend_cache_writes() { g_writes_suspended = true; }

}  // namespace vexel
