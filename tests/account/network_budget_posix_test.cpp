// A render that leaves a curl child behind. Windows makes its requests
// in-process and ends them at their limit: http_win32_test.cpp ends a render
// under a request that never returns.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.hpp"
#include "support/process_watch.hpp"
#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

// A render whose fetch is still running when its wait ends: the worker is
// left behind, the process ends under it, and takes its request with it.
TEST(FetchWithinBudget, TheProcessEndsCleanlyUnderAnAbandonedWorker) {
  test::TempDir dir;
  dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  dir.write("vexel.toml", "lines = [\"[up](bold) $vexel.usage_limits $vexel.account\"]\n");
  // A curl that hangs far past its own time limit, saying who it is first.
  auto curl = dir.write("bin/curl", "#!/bin/sh\necho $$ >> \"$0.pids\"\nexec sleep 8\n");
  std::filesystem::permissions(curl, std::filesystem::perms::owner_all);

  auto result = test::run_vexel({
      .args = {"--config", (dir.path() / "vexel.toml").string()},
      .stdin_text = R"({"transcript_path":)" + test::json_string((dir.path() / "proj/t.jsonl").string()) + "}",
      .env = {{"CLAUDE_HOME", (dir.path() / "home").string()},
              {"VEXEL_LOG", "warn"},
              {"NO_COLOR", "1"},
              {"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"},
              {"VEXEL_API_BASE_URL", "https://127.0.0.1:9"}},
  });
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\x1b[1mup\x1b[0m  \n");
  // The usage request is killed at its own limit (or, on a slow machine, its
  // wait ends first); the profile fetch gets what is left, or nothing.
  EXPECT_NE(result.err.find("vexel.usage_limits: API fetch "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("vexel.account: API fetch timed out after 2s ("), std::string::npos) << result.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "proj/vexel/t-usage-limits-fail"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "proj/vexel/t-account-profile-fail"));
  auto pids = test::pids_in(dir.path() / "bin/curl.pids");
  EXPECT_FALSE(pids.empty());
  for (long pid : pids) EXPECT_TRUE(test::ends(pid)) << pid;
}

}  // namespace
}  // namespace vexel
