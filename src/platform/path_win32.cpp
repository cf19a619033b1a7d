/*
 * Windows paths are UTF-16, so UTF-8 text is widened into a path and narrowed back through the
 * win32 helpers.
 */
#include "platform/path.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(win32::wide(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return win32::narrow(path.native()); }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace vexel::platform
