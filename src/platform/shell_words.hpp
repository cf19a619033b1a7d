#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexel::platform {

/// What a backslash outside single quotes means to the shell reading a command.
enum class Backslash {
  escape,   ///< a POSIX shell: it quotes the next character
  literal,  ///< a Windows command: it separates the folders of a path
};

/// The words a shell makes of `command`: split at unquoted blanks and tabs,
/// quotes removed. Nothing when the command holds more than plain words (an
/// expansion, a pattern, an operator, a comment, a line break, an unfinished
/// quote), whose meaning only running it would tell.
std::optional<std::vector<std::string>> split_shell_words(std::string_view command, Backslash backslash);

}  // namespace vexel::platform
