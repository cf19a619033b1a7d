#include "config/home_dir.hpp"

#include <gtest/gtest.h>

#include "platform/path.hpp"
#include "support/scoped_env.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

TEST(ResolveHomeDir, TakesTheFirstUsableVariable) {
  // Absolute on every system: "/h" has no drive on Windows.
  const fs::path h = fs::current_path() / "h", p = fs::current_path() / "p";
  ScopedEnv claude("CLAUDE_HOME", ""), home("HOME", platform::path_to_utf8(h)),
      profile("USERPROFILE", platform::path_to_utf8(p));
  EXPECT_EQ(resolve_home_dir(), h);
  {
    ScopedEnv set("CLAUDE_HOME", "rel/dir");
    EXPECT_EQ(resolve_home_dir(), fs::path("rel/dir"));
  }
  {
    ScopedEnv invalid("HOME", "\xff");
    EXPECT_EQ(resolve_home_dir(), p);
  }
  // A relative HOME or USERPROFILE is no home folder: passed over as an empty one is.
  for (const char* relative : {"", "rel", "./h", "."}) {
    ScopedEnv relative_home("HOME", relative);
    EXPECT_EQ(resolve_home_dir(), p) << relative;
    EXPECT_EQ(home_variable("HOME"), std::nullopt) << relative;
    ScopedEnv relative_profile("USERPROFILE", relative);
    EXPECT_FALSE(resolve_home_dir()) << relative;
  }
  ScopedEnv no_home("HOME", std::nullopt), no_profile("USERPROFILE", std::nullopt);
  EXPECT_FALSE(resolve_home_dir());
}

}  // namespace
}  // namespace vexel
