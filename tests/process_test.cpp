#include "platform/process.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

TEST(RunProcess, PassesArgumentsUntouchedAndCapturesOutput) {
  auto result = run_process(
      {.program = "sh", .args = {"-c", "printf '%s|' \"$@\"; printf err >&2; exit 3", "sh", "a b", "$(x); 'q\"", ""}});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->out, "a b|$(x); 'q\"||");
  EXPECT_EQ(result->err, "");  // discarded
  EXPECT_EQ(result->exit_status, 3);
}

TEST(RunProcess, SetsDirectoryEnvironmentAndInput) {
  test::TempDir dir;
  auto result = run_process({.program = "sh",
                             .args = {"-c", "pwd; echo \"$VEXEL_X-$HOME\"; cat; echo oops >&2"},
                             .cwd = dir.path(),
                             .env = {{"VEXEL_X", "one"}, {"VEXEL_X", "two"}},
                             .stdin_data = "secret input\n",
                             .capture_stderr = true});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->out, dir.path().string() + "\ntwo-" + std::getenv("HOME") + "\nsecret input\n");
  EXPECT_EQ(result->err, "oops\n");
  EXPECT_EQ(result->exit_status, 0);
}

TEST(RunProcess, LargeInputAndOutputNeverWaitOnEachOther) {
  // Far more than a pipe holds, in both directions at once.
  std::string input(1 << 20, 'x');
  auto result = run_process({.program = "cat", .stdin_data = input});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out.size(), input.size());
  auto ignoring = run_process({.program = "true", .stdin_data = input});
  ASSERT_TRUE(ignoring);
  EXPECT_EQ(ignoring->exit_status, 0);
}

TEST(RunProcess, StandardInputIsEmptyByDefault) {
  auto result = run_process({.program = "cat"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out, "");
}

TEST(RunProcess, AMissingProgramIsAnError) {
  EXPECT_FALSE(run_process({.program = "vexel-no-such-program"}));
  test::TempDir dir;
  EXPECT_FALSE(run_process({.program = "true", .cwd = dir.path() / "missing"}));
}

TEST(RunProcess, ReportsTheSignalThatEndedTheChild) {
  auto result = run_process({.program = "sh", .args = {"-c", "kill -9 $$"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_status, 128 + 9);
}

}  // namespace
}  // namespace vexel::platform
