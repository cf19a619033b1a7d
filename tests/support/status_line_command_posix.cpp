/*
 * Hands the whole command to /bin/sh -c through run_vexel, keeping the caller's other options.
 */
#include "support/status_line_command.hpp"

namespace vexel::test {

RunResult run_status_line_command(const std::string& command, RunOptions options) {
  options.args = {"-c", command};
  options.program = "/bin/sh";
  return run_vexel(options);
}

}  // namespace vexel::test
