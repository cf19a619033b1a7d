// Program files and the commands that run them on Windows.
#include <gtest/gtest.h>

#include "platform/executable.hpp"
#include "platform/path.hpp"

namespace vexel::platform {
namespace {

// Double quotes always: cmd and a POSIX shell both keep a Windows path whole in them.
TEST(ShellCommandWindows, QuotesEveryPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Users\\jo\\AppData\\Local\\Programs\\vexel\\vexel.exe",
       "\"C:\\Users\\jo\\AppData\\Local\\Programs\\vexel\\vexel.exe\""},
      {"C:\\Users\\Jo Smith & Co\\vexel.exe", "\"C:\\Users\\Jo Smith & Co\\vexel.exe\""},
      {"C:\\Users\\Zoë\\vexel.exe", "\"C:\\Users\\Zoë\\vexel.exe\""},
  };
  for (const auto& [path, command] : cases) EXPECT_EQ(shell_command(path_from_utf8(path)), command) << path;
}

}  // namespace
}  // namespace vexel::platform
