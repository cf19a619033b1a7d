#pragma once

#include <filesystem>
#include <string>
#include <tl/expected.hpp>

namespace vexel::platform {

/// The absolute path of the program file this process runs, links resolved,
/// or the operating system's error text.
tl::expected<std::filesystem::path, std::string> current_executable();

/// Where a per-user installation keeps this program, one of the places
/// `vexel uninstall` removes it from: `home`/.local/bin/vexel on POSIX,
/// %LOCALAPPDATA%\Programs\vexel\vexel.exe on Windows. The error text says
/// why there is none (LOCALAPPDATA unset or empty).
tl::expected<std::filesystem::path, std::string> user_program_path(const std::filesystem::path& home);

}  // namespace vexel::platform
