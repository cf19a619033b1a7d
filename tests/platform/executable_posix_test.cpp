// Program files and the commands that run them on POSIX.
#include <gtest/gtest.h>

#include "platform/executable.hpp"
#include "platform/path.hpp"

namespace vexel::platform {
namespace {

// A shell splits at blanks and expands $, ` and more; a path of plain
// characters is written as it is, any other in single quotes.
TEST(ShellCommand, QuotesOnlyWhatAShellWouldSplitOrExpand) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/vexel", "/usr/bin/vexel"},
      {"/home/jo/.local/bin/vexel-1.8.0_x+y,z:a@b%c=d", "/home/jo/.local/bin/vexel-1.8.0_x+y,z:a@b%c=d"},
      {"/home/Jo Smith/bin/vexel", "'/home/Jo Smith/bin/vexel'"},
      {"/opt/it's/vexel", "'/opt/it'\\''s/vexel'"},
      {"/opt/$HOME/`x`/vexel", "'/opt/$HOME/`x`/vexel'"},
      {"/opt/é/vexel", "'/opt/é/vexel'"},
  };
  for (const auto& [path, command] : cases) EXPECT_EQ(shell_command(path_from_utf8(path)), command) << path;
}

}  // namespace
}  // namespace vexel::platform
