/*
 * POSIX paths are byte strings, so UTF-8 text and path convert by copying the bytes unchanged, in
 * both directions.
 */
#include "platform/path.hpp"

namespace vexel::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

// A backslash is an ordinary filename character here, not a separator.
bool is_path_separator(char c) { return c == '/'; }

}  // namespace vexel::platform
