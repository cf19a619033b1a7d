#include "session/transcript_cache.hpp"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.hpp"
#include "platform/path.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

bool g_writes_suspended = false;

// The "vexel" folder beside a transcript and the transcript's stem.
struct CacheBase {
  std::filesystem::path folder;
  std::string stem;
};

std::optional<CacheBase> cache_base(std::string_view transcript_path) {
  // Components as a path library sees them: no empty pieces from repeated or
  // trailing separators, no "." except a leading one.
  std::vector<std::filesystem::path> parts;
  for (const auto& part : platform::path_from_utf8(transcript_path)) {
    if (part.empty() || (part == "." && !parts.empty())) continue;
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  const std::filesystem::path& name = parts.back();
  if (name == ".." || name == "." || name.has_root_directory() || name.has_root_name()) return std::nullopt;

  std::filesystem::path parent;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
  std::string stem = platform::path_to_utf8(name.stem());
  if (!is_valid_utf8(stem)) return std::nullopt;
  return CacheBase{parent / "vexel", std::move(stem)};
}

}  // namespace

std::optional<std::filesystem::path> transcript_cache_file(std::string_view transcript_path, std::string_view suffix) {
  // A render asks for several files beside the same transcript, and splitting
  // a path into components costs more than everything else here: once is enough.
  thread_local std::optional<std::pair<std::string, std::optional<CacheBase>>> last;
  if (!last || last->first != transcript_path) last.emplace(std::string(transcript_path), cache_base(transcript_path));
  const std::optional<CacheBase>& base = last->second;
  if (!base) return std::nullopt;
  return base->folder / platform::path_from_utf8(base->stem + std::string(suffix));
}

void write_cache_file(const std::filesystem::path& file, std::string_view content) {
  if (g_writes_suspended) return;
  (void)platform::create_folders(file.parent_path());
  // A process reading at the same moment sees the old content or the new,
  // never a half-written file; a link planted at the name is replaced, not
  // written through.
  (void)platform::replace_file(file, content, platform::LinkAtPath::replace, platform::Durability::none);
}

std::uint64_t cache_expiry(std::uint64_t now, std::uint64_t seconds) {
  constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
  return now > k_max - seconds ? k_max : now + seconds;
}

void suspend_cache_writes() { g_writes_suspended = true; }

}  // namespace vexel
