#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Each starship answer is kept for five seconds in the "vexel" folder beside
/// the transcript, so a burst of refreshes starts starship once.
namespace vexel {

/// The cache file "{stem}-starship-{name}" beside `transcript_path`, with the
/// characters of `name` that could leave the folder replaced. Nothing when the
/// transcript path has no parent, no file name or a stem that is not valid
/// Unicode, or when `name` holds a NUL (no file can be named after it).
std::optional<std::filesystem::path> passthrough_cache_path(std::string_view name, std::string_view transcript_path);

/// The cached text when the file exists, is less than five seconds older than
/// `now` (a modification time after `now` is a miss) and is valid UTF-8.
std::optional<std::string> read_passthrough_cache(
    std::string_view name, std::string_view transcript_path,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

/// Replaces the cache file's content with `text`, creating its folder. Failures are ignored.
void write_passthrough_cache(std::string_view name, std::string_view transcript_path, std::string_view text);

}  // namespace vexel
