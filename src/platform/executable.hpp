#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace vexel::platform {

/// The absolute path of the program file this process runs, links resolved,
/// or the operating system's error text.
tl::expected<std::filesystem::path, std::string> current_executable();

/// Where a per-user installation keeps this program, one of the places
/// `vexel uninstall` removes it from: `home`/.local/bin/vexel on POSIX,
/// %LOCALAPPDATA%\Programs\vexel\vexel.exe on Windows. The error text says
/// why there is none (LOCALAPPDATA unset or empty).
tl::expected<std::filesystem::path, std::string> user_program_path(const std::filesystem::path& home);

/// The program file a command that names `program` without a folder starts:
/// the first match in the folders of PATH (on Windows also with .exe and .cmd
/// appended), or nothing when there is none.
std::optional<std::filesystem::path> find_program(std::string_view program);

/// The file name of the program called `program`: "vexel" on POSIX,
/// "vexel.exe" on Windows.
std::string executable_file_name(std::string_view program);

/// The command text that runs the program file `executable` when a shell
/// reads it, as Claude Code runs its status line: on POSIX the path itself
/// when no character in it needs quoting, else the path in single quotes; on
/// Windows the path in double quotes.
std::string shell_command(const std::filesystem::path& executable);

/// The words the shell that runs the status line makes of `command` (see
/// `split_shell_words`): a backslash quotes on POSIX, and is a folder
/// separator on Windows.
std::optional<std::vector<std::string>> shell_words(std::string_view command);

}  // namespace vexel::platform
