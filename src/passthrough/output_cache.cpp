#include "passthrough/output_cache.hpp"

#include "platform/file.hpp"
#include "platform/path.hpp"
#include "session/transcript_cache.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr auto k_cache_lifetime = std::chrono::seconds(5);

// The module name as it may appear in a file name. A platform whose path
// separators include other characters (Windows: "\") replaces them here too,
// so a cache file never leaves the "vexel" folder ("$a\..\..\x" is a token).
std::string cache_file_name_part(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (platform::is_path_separator(c) || c == ' ') c = '_';
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> passthrough_cache_path(std::string_view name, std::string_view transcript_path) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return transcript_cache_file(transcript_path, "-starship-" + cache_file_name_part(name));
}

std::optional<std::string> read_passthrough_cache(std::string_view name, std::string_view transcript_path,
                                                  std::chrono::system_clock::time_point now) {
  auto path = passthrough_cache_path(name, transcript_path);
  if (!path) return std::nullopt;
  auto info = platform::file_info(*path);
  if (!info || !info->modified) return std::nullopt;
  // A time in the future says nothing about freshness (clock change, copied file).
  if (*info->modified > now || now - *info->modified >= k_cache_lifetime) return std::nullopt;
  auto text = platform::read_file(*path, k_max_cache_bytes);
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

void write_passthrough_cache(std::string_view name, std::string_view transcript_path, std::string_view text) {
  if (auto path = passthrough_cache_path(name, transcript_path)) write_cache_file(*path, text);
}

}  // namespace vexel
