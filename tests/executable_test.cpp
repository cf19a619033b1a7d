/*
 * Checks how the program locates its own file and where it installs a per-user copy. The running
 * test binary must resolve to an absolute, canonical regular file, and the install place depends
 * on the platform.
 */
#include "platform/executable.hpp"

#include <gtest/gtest.h>

#include "platform/path.hpp"
#include "support/os.hpp"
#include "support/scoped_env.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;

// The test runner is the running program, so the expected file name is the test binary's name plus
// the platform's executable suffix.
TEST(CurrentExecutable, IsTheAbsolutePathOfTheRunningProgramFile) {
  auto path = current_executable();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->is_absolute()) << *path;
  EXPECT_EQ(path->filename(), "vexel_tests" + std::string(test::k_executable_suffix));
  EXPECT_TRUE(fs::is_regular_file(*path));
  EXPECT_EQ(*path, fs::canonical(*path)) << "links and dots are resolved";
}

// Where `vexel init` copies an executable that came with npm: a place that
// `vexel uninstall` removes it from.
TEST(UserProgramPath, IsThePerUserInstallPlace) {
  const fs::path home = path_from_utf8("/home/jo");
#ifdef _WIN32
  {
    test::ScopedEnv set("LOCALAPPDATA", "C:\\Users\\jo\\AppData\\Local");
    EXPECT_EQ(user_program_path(home), path_from_utf8("C:\\Users\\jo\\AppData\\Local\\Programs\\vexel\\vexel.exe"));
  }
  // An unset variable (empty optional) and an empty value both count as missing, and each gives
  // the same error.
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    test::ScopedEnv unset("LOCALAPPDATA", value);
    auto path = user_program_path(home);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), "LOCALAPPDATA is not set");
  }
#else
  // Off Windows the place follows from the home folder passed in.
  EXPECT_EQ(user_program_path(home), path_from_utf8("/home/jo/.local/bin/vexel"));
#endif
}

}  // namespace
}  // namespace vexel::platform
