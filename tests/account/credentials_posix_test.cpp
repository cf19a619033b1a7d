// Credentials files that are FIFOs, which Windows does not have.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "account/credentials.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

// Something that exists but is no regular file (a FIFO would block a plain
// read forever) is "not found".
TEST(CredentialsPosix, AFifoIsNotFoundAndDoesNotBlock) {
  test::TempDir home;
  test::ScopedEnv claude_home{"CLAUDE_HOME", home.path().string()};
  std::filesystem::create_directories(home.path() / ".claude");
  auto path = home.path() / ".claude/.credentials.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto token = read_access_token();
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error(),
            "Claude Code credentials not found at " + path.string() + " — authenticate in Claude Code first");
}

}  // namespace
}  // namespace vexel
