#include "platform/process.hpp"

#include <gtest/gtest.h>

#include "support/os.hpp"
#include "support/process_watch.hpp"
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
  auto result = run_process({.program = "cat", .stdin_data = input, .max_output_bytes = input.size()});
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
  if (test::start_failures_unseen()) GTEST_SKIP() << test::k_start_failures_unseen;
  EXPECT_FALSE(run_process({.program = "vexel-no-such-program"}));
  test::TempDir dir;
  EXPECT_FALSE(run_process({.program = "true", .cwd = dir.path() / "missing"}));
}

TEST(RunProcess, ReportsTheSignalThatEndedTheChild) {
  auto result = run_process({.program = "sh", .args = {"-c", "kill -9 $$"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_status, 128 + 9);
}

// Each shell script prints the ids of the processes it starts, one a line;
// every one of them must be gone when run_process returns.
// A child that never finishes is killed at its deadline with everything it
// started, stopped or not, whatever it does with its output.
TEST(RunProcess, AChildPastItsDeadlineIsKilledWithItsGroup) {
  const std::string scripts[] = {
      "echo $$; kill -STOP $$",
      "echo $$; sleep 60 & echo $!; wait",
      "echo $$; exec >&-; sleep 60",  // closes its output, then lingers
      "echo $$; while :; do sleep 1; done",
  };
  for (const std::string& script : scripts) {
    auto result = run_process({.program = "sh", .args = {"-c", script}, .deadline = std::chrono::milliseconds(300)});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->cutoff, Cutoff::deadline) << script;
    EXPECT_FALSE(result->succeeded());
    EXPECT_EQ(result->exit_status, 128 + 9) << script;
    auto pids = test::pids_printed(result->out);
    EXPECT_FALSE(pids.empty()) << script;
    for (long pid : pids) EXPECT_TRUE(test::ends(pid)) << script << ": " << pid;
  }
}

// Reading stops one byte past the cap; a child that prints more failed, even
// when it then ends well.
TEST(RunProcess, OutputBeyondTheCapKillsTheChild) {
  struct Case {
    std::string script;
    bool capture_stderr;
    Cutoff cutoff;
  };
  const Case cases[] = {
      {"head -c 64 /dev/zero", false, Cutoff::none},
      {"head -c 65 /dev/zero", false, Cutoff::output_cap},
      {"head -c 100 /dev/zero", false, Cutoff::output_cap},
      {"exec yes", false, Cutoff::output_cap},
      {"head -c 100 /dev/zero >&2", true, Cutoff::output_cap},
      {"head -c 100 /dev/zero >&2", false, Cutoff::none},  // discarded, so not counted
  };
  for (const auto& c : cases) {
    auto result = run_process({.program = "sh",
                               .args = {"-c", c.script},
                               .capture_stderr = c.capture_stderr,
                               .deadline = std::chrono::seconds(20),
                               .max_output_bytes = 64});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->cutoff, c.cutoff) << c.script;
    EXPECT_LE(result->out.size(), 65u) << c.script;
    EXPECT_LE(result->err.size(), 65u) << c.script;
  }
}

// Once the child has ended, a process it left behind holding its output
// delays nothing and outlives nothing; what the child printed is kept.
TEST(RunProcess, StopsWaitingWhenTheChildEnds) {
  auto result = run_process({.program = "sh",
                             .args = {"-c", "sleep 60 & echo $!; echo done; echo err >&2; exit 3"},
                             .capture_stderr = true,
                             .deadline = std::chrono::seconds(20)});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->cutoff, Cutoff::none);  // had it waited for the pipes, the deadline would have struck
  EXPECT_EQ(result->exit_status, 3);
  auto pids = test::pids_printed(result->out);
  ASSERT_EQ(pids.size(), 1u) << result->out;
  EXPECT_EQ(result->out, std::to_string(pids[0]) + "\ndone\n");
  EXPECT_EQ(result->err, "err\n");
  EXPECT_TRUE(test::ends(pids[0]));
}

}  // namespace
}  // namespace vexel::platform
