#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

/// The small files kept between runs in the "vexel" folder beside each
/// session transcript (usage data, failure marker, profile, starship output).
namespace vexel {

/// The file `{stem}{suffix}` in the "vexel" folder beside `transcript_path`,
/// where stem is the transcript's file name without its last extension.
/// Nothing when the path has no parent, no file name, or a stem that is not
/// valid Unicode.
std::optional<std::filesystem::path> transcript_cache_file(std::string_view transcript_path, std::string_view suffix);

/// The largest cache file read; every one holds a few hundred bytes.
inline constexpr std::size_t k_max_cache_bytes = 64 << 10;

/// Writes `content` to `file` whole, creating its folder first. Failures are
/// ignored: a cache only ever saves work.
void write_cache_file(const std::filesystem::path& file, std::string_view content);

/// The epoch second `seconds` after `now`, held at the largest value rather
/// than wrapping around, so a huge time-to-live means "never stale".
std::uint64_t cache_expiry(std::uint64_t now, std::uint64_t seconds);

/// Makes every later `write_cache_file` of this process do nothing (used when
/// the transcript is made up and nothing may be created beside it).
void suspend_cache_writes();

}  // namespace vexel
