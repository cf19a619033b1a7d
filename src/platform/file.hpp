#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace vexel::platform {

/// Metadata of a file-system entry, links followed.
struct FileInfo {
  std::optional<std::chrono::system_clock::time_point> modified;
};

/// Metadata of `path` (links followed), or the operating system's error text.
tl::expected<FileInfo, std::string> file_info(const std::filesystem::path& path);

/// Whether an entry exists at `path` (links followed). Takes the path's text,
/// the one a `std::filesystem::path` would be made from: making that object
/// parses every component, which a caller probing each parent of a deep folder
/// would pay on every call.
bool entry_exists(const std::string& path);

/// The whole content of a file, or the operating system's error text.
/// Plain read(2) rather than fstream: iostreams initialise locales, which costs
/// every run a measurable slice of its start-up time.
tl::expected<std::string, std::string> read_file(const std::filesystem::path& path);

/// Creates or truncates `path` and writes `content`; the error text on failure.
tl::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view content);

/// Deletes the entry `path` as a file: a symbolic link is removed itself, never
/// its target, and a folder is refused. The error text on failure.
tl::expected<void, std::string> remove_file(const std::filesystem::path& path);

/// Creates `path`, which must not exist yet (not even as a link), readable by
/// the owner only, and writes `content`; the error text on failure. For files
/// in shared folders, where an existing entry may belong to someone else.
tl::expected<void, std::string> create_new_file(const std::filesystem::path& path, std::string_view content);

}  // namespace vexel::platform
