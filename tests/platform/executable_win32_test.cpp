// Program files and the commands that run them on Windows.
#include <gtest/gtest.h>

#include "platform/executable.hpp"
#include "platform/path.hpp"
#include "support/scoped_env.hpp"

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

// Where `vexel init` copies an executable that came with npm: a place that
// `vexel uninstall` removes it from, and none without LOCALAPPDATA.
TEST(UserProgramPathWindows, IsUnderLocalAppData) {
  const std::filesystem::path home = path_from_utf8("C:\\Users\\jo");
  {
    test::ScopedEnv set("LOCALAPPDATA", "C:\\Users\\jo\\AppData\\Local");
    EXPECT_EQ(user_program_path(home), path_from_utf8("C:\\Users\\jo\\AppData\\Local\\Programs\\vexel\\vexel.exe"));
  }
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    test::ScopedEnv unset("LOCALAPPDATA", value);
    auto path = user_program_path(home);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), "LOCALAPPDATA is not set");
  }
}

}  // namespace
}  // namespace vexel::platform
