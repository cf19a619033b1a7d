/*
 * Splits a command of a quoted program path and arguments and runs that program directly with
 * those arguments.
 */
#include <gtest/gtest.h>

#include "platform/path.hpp"
#include "platform/windows_command_line.hpp"
#include "support/status_line_command.hpp"

namespace vexel::test {

RunResult run_status_line_command(const std::string& command, RunOptions options) {
  EXPECT_EQ(command.front(), '"') << command;
  std::size_t close = command.find('"', 1);
  // The text after the closing quote is parsed as the arguments of a command line whose first word
  // is "vexel".
  options.args = platform::split_windows_command_line("vexel" + command.substr(close + 1));
  options.program = platform::path_from_utf8(command.substr(1, close - 1));
  return run_vexel(options);
}

}  // namespace vexel::test
