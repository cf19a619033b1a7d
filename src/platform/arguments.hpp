#pragma once

#include <string>
#include <vector>

namespace vexel::platform {

/// The command-line arguments after the program name, as UTF-8 text. On
/// Windows they are read from the UTF-16 command line (the `argv` of the C
/// runtime holds them in the system's ANSI code page, which cannot carry every
/// character); an argument that is not Unicode gives text that
/// `is_valid_utf8` rejects.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace vexel::platform
