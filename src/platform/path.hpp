#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// Text inside vexel is UTF-8 everywhere; a path is the operating system's
/// own form (bytes on POSIX, UTF-16 on Windows). Every place that turns text
/// into a path, or a path into text, goes through this pair: with mingw's
/// library a path made from a std::string reads each byte as one character,
/// so a folder named "é日" would never be found.
namespace vexel::platform {

/// The path that the UTF-8 text names. On POSIX the bytes are taken as they
/// are; on Windows text that is not UTF-8 gives a path that is not Unicode
/// (see `utf16_from_utf8`), which `path_to_utf8` turns back into text that is
/// not UTF-8.
std::filesystem::path path_from_utf8(std::string_view text);

/// The path as UTF-8 text, the reverse of `path_from_utf8`. A path that is
/// not Unicode (bytes that are not UTF-8 on POSIX, a lone surrogate on
/// Windows) gives text that `is_valid_utf8` rejects.
std::string path_to_utf8(const std::filesystem::path& path);

/// True for a character that separates the components of a path: "/", and on
/// Windows "\" too.
bool is_path_separator(char c);

}  // namespace vexel::platform
