#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vexel::platform {

/// The value of an environment variable, or nothing when it is unset or its
/// value is not valid Unicode.
std::optional<std::string> env_var(const char* name);

/// True when the variable is set, whatever its value (even empty or not valid Unicode).
bool env_var_is_set(const char* name);

/// vexel's own cache folder, for files every session of the user shares:
/// POSIX $XDG_CACHE_HOME/vexel, else $HOME/.cache/vexel; Windows
/// %LOCALAPPDATA%\vexel. Nothing when the variable it comes from is unset or
/// not an absolute path (a relative one would name a folder wherever the
/// status line happens to run).
std::optional<std::filesystem::path> vexel_cache_folder();

}  // namespace vexel::platform
