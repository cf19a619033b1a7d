#include "platform/arguments.hpp"
#include "platform/win32_util.hpp"
#include "platform/windows_command_line.hpp"

namespace vexel::platform {

// Split by hand rather than by CommandLineToArgvW, which would load shell32
// and the DLLs it needs at the start of every run.
std::vector<std::string> command_line_arguments(int, char**) {
  return split_windows_command_line(win32::narrow(::GetCommandLineW()));
}

}  // namespace vexel::platform
