#include "platform/executable.hpp"
#include "support/status_line_command.hpp"
#include "test_emulator.hpp"

namespace vexel::test {

RunResult run_status_line_command(const std::string& command, RunOptions options) {
  // A cross build's vexel runs through its emulator: the shell starts that
  // with the words of the command.
  std::string emulated;
  for (const std::string& word : k_emulator) emulated += platform::shell_command(word) + " ";
  options.args = {"-c", emulated + command};
  options.program = "/bin/sh";
  options.origin = ProgramOrigin::host;
  return run_vexel(options);
}

}  // namespace vexel::test
