#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace vexel::platform {

/// Sets up standard output and error before anything is written: on POSIX a
/// closed pipe no longer kills the process (SIGPIPE is ignored; the failed
/// write says so instead). On Windows both streams are switched to binary, so
/// no "\r" is inserted before a line feed, and on a real console escape
/// sequences and UTF-8 are turned on for the run (the console's own state is
/// restored at exit); a pipe, as Claude Code gives, gets the bytes unchanged.
void prepare_standard_streams();

/// Writes `text` to standard output whole. A reader that went away (a broken
/// pipe) ends the process with status 1 and no message; any other failure
/// returns the operating system's error text.
tl::expected<void, std::string> write_standard_output(std::string_view text);

/// True when standard input is an interactive terminal rather than a pipe or file.
bool stdin_is_terminal();

}  // namespace vexel::platform
