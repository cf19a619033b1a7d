#include "config/home_dir.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace vexel {
namespace {

using test::ScopedEnv;

TEST(ResolveHomeDir, TakesTheFirstUsableVariable) {
  ScopedEnv claude("CLAUDE_HOME", ""), home("HOME", "/h"), profile("USERPROFILE", "/p");
  EXPECT_EQ(resolve_home_dir(), std::filesystem::path("/h"));
  {
    ScopedEnv set("CLAUDE_HOME", "rel/dir");
    EXPECT_EQ(resolve_home_dir(), std::filesystem::path("rel/dir"));
  }
  {
    ScopedEnv invalid("HOME", "\xff");
    EXPECT_EQ(resolve_home_dir(), std::filesystem::path("/p"));
  }
  ScopedEnv no_home("HOME", std::nullopt), no_profile("USERPROFILE", std::nullopt);
  EXPECT_FALSE(resolve_home_dir());
}

}  // namespace
}  // namespace vexel
