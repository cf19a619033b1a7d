// How run_process treats its child, shown the same way on every system: the
// child is the test helper program, which behaves as its first argument says.
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/path.hpp"
#include "support/helper_program.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

ProcessSpec helper(std::vector<std::string> args) {
  return {.program = path_to_utf8(test::test_helper()), .args = std::move(args)};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Never through a shell: what looks like quoting or expansion arrives as it
// was written, and so does an empty argument.
TEST(RunProcess, ArgumentsReachTheChildUntouched) {
  const std::vector<std::string> args = {
      "a b",        "$(x); 'q\"", "",     "*",      "C:\\dir\\",           "C:\\my dir\\",
      "say \"hi\"", "\\\\",       "\\\"", "%PATH%", "\xC3\xA9\xE6\x97\xA5"};
  std::vector<std::string> command = {"print-args"};
  command.insert(command.end(), args.begin(), args.end());
  auto result = run_process(helper(command));
  ASSERT_TRUE(result) << result.error();
  std::string expected;
  for (const std::string& arg : args) expected += arg + "|";
  EXPECT_EQ(result->out, expected);
  EXPECT_EQ(result->err, "");  // discarded
  EXPECT_EQ(result->exit_status, 3);
  EXPECT_EQ(result->cutoff, Cutoff::none);
}

TEST(RunProcess, ReportsTheChildsExitStatus) {
  for (int status : {0, 1, 2, 42, 255}) {
    auto result = run_process(helper({"exit", std::to_string(status)}));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->exit_status, status);
    EXPECT_EQ(result->cutoff, Cutoff::none);
    EXPECT_EQ(result->succeeded(), status == 0) << status;
  }
}

// The child gets the folder, the variables on top of the inherited ones (a
// later entry wins) and the input it is given, and its error output when asked.
TEST(RunProcess, SetsDirectoryEnvironmentAndInput) {
  test::TempDir dir;
  auto folder = dir.path() / path_from_utf8("\xC3\xA9\xE6\x97\xA5");
  std::filesystem::create_directories(folder);
  test::ScopedEnv inherited("VEXEL_INHERITED", "yes");
  test::ScopedEnv replaced("VEXEL_REPLACED", "old");
  ProcessSpec command = helper({"where", "VEXEL_X", "VEXEL_INHERITED", "VEXEL_REPLACED", "VEXEL_UNSET"});
  command.cwd = folder;
  command.env = {{"VEXEL_X", "one"}, {"VEXEL_REPLACED", "new"}, {"VEXEL_X", "two \xE2\x9C\x93"}};
  command.stdin_data = "secret input\n";
  command.capture_stderr = true;
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  auto lines = lines_of(result->out);
  ASSERT_EQ(lines.size(), 6u) << result->out;
  EXPECT_TRUE(std::filesystem::equivalent(path_from_utf8(lines[0]), folder)) << lines[0];
  EXPECT_EQ(std::vector(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"two \xE2\x9C\x93", "yes", "new", "(unset)", "secret input"}));
  EXPECT_EQ(result->err, "oops\n");
  EXPECT_EQ(result->exit_status, 0);
}

// Standard input is closed once written, or at once when there is nothing
// to write: a child that reads it to its end does not wait for more.
TEST(RunProcess, StandardInputEndsAfterWhatIsGiven) {
  auto empty = run_process(helper({"cat"}));
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(empty->out, "");
  EXPECT_EQ(empty->cutoff, Cutoff::none);

  // Far more than a pipe holds, in both directions at once.
  std::string input(1 << 20, 'x');
  ProcessSpec echo = helper({"cat"});
  echo.stdin_data = input;
  echo.max_output_bytes = input.size();
  echo.deadline = std::chrono::seconds(30);  // a hang guard under a busy Wine, not a speed check
  auto echoed = run_process(echo);
  ASSERT_TRUE(echoed) << echoed.error();
  EXPECT_EQ(echoed->cutoff, Cutoff::none);
  EXPECT_EQ(echoed->out.size(), input.size());

  // A child that never reads its input is not waited on to take it.
  ProcessSpec ignoring = helper({"exit", "0"});
  ignoring.stdin_data = input;
  auto ignored = run_process(ignoring);
  ASSERT_TRUE(ignored) << ignored.error();
  EXPECT_TRUE(ignored->succeeded());
}

// A program named without a folder is looked up in the folders of PATH;
// one that is nowhere, or a working folder that is missing, is an error.
TEST(RunProcess, FindsProgramsOnPathAndReportsWhatIsMissing) {
  test::TempDir bin;
  const auto helper_file = test::test_helper();
  std::filesystem::copy_file(helper_file, bin.path() / ("vexel-probe" + helper_file.extension().string()));
  {
    test::ScopedEnv path("PATH", path_to_utf8(bin.path()));
    auto found = run_process({.program = "vexel-probe", .args = {"print-args", "x"}});
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->out, "x|");
    EXPECT_FALSE(run_process({.program = "vexel-no-such-program"}));
  }
  ProcessSpec nowhere = helper({"print-args"});
  nowhere.cwd = bin.path() / "missing";
  EXPECT_FALSE(run_process(nowhere));
}

// A child that never finishes is killed at its deadline with everything it
// started, stopped or not, whatever it does with its output.
TEST(RunProcess, AChildPastItsDeadlineIsKilledWithAllItStarted) {
  for (const char* mode : {"stop", "wait-for-sleeper", "close-output", "keep-starting-sleepers"}) {
    ProcessSpec command = helper({mode});
    command.deadline = std::chrono::milliseconds(1000);
    auto result = run_process(command);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->cutoff, Cutoff::deadline) << mode;
    EXPECT_FALSE(result->succeeded()) << mode;
    EXPECT_EQ(result->exit_status, 128 + 9) << mode;
    auto pids = test::pids_printed(result->out);
    EXPECT_FALSE(pids.empty()) << mode;
    for (long pid : pids) EXPECT_TRUE(test::ends(pid)) << mode << ": " << pid;
  }
}

// Reading stops one byte past the cap; a child that prints more failed, even
// when it then ends well.
TEST(RunProcess, OutputBeyondTheCapKillsTheChild) {
  struct Case {
    std::vector<std::string> args;
    bool capture_stderr;
    Cutoff cutoff;
  };
  const Case cases[] = {
      {{"print-bytes", "64"}, false, Cutoff::none},
      {{"print-bytes", "65"}, false, Cutoff::output_cap},
      {{"print-bytes", "100"}, false, Cutoff::output_cap},
      {{"print-bytes", "endless"}, false, Cutoff::output_cap},
      {{"print-bytes", "100", "stderr"}, true, Cutoff::output_cap},
      {{"print-bytes", "100", "stderr"}, false, Cutoff::none},  // discarded, so not counted
  };
  for (const auto& c : cases) {
    ProcessSpec command = helper(c.args);
    command.capture_stderr = c.capture_stderr;
    command.deadline = std::chrono::seconds(20);
    command.max_output_bytes = 64;
    auto result = run_process(command);
    ASSERT_TRUE(result) << result.error();
    const std::string name = c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
    EXPECT_EQ(result->cutoff, c.cutoff) << name;
    EXPECT_EQ(result->succeeded(), c.cutoff == Cutoff::none) << name;
    EXPECT_LE(result->out.size(), 65u) << name;
    EXPECT_LE(result->err.size(), 65u) << name;
  }
}

// Once the child has ended, a process it left behind holding its output
// delays nothing and outlives nothing; what the child printed is kept.
TEST(RunProcess, StopsWaitingWhenTheChildEnds) {
  ProcessSpec command = helper({"leave-sleeper"});
  command.capture_stderr = true;
  command.deadline = std::chrono::seconds(20);
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->cutoff, Cutoff::none);  // had it waited for the pipes, the deadline would have struck
  EXPECT_EQ(result->exit_status, 3);
  auto pids = test::pids_printed(result->out);
  ASSERT_EQ(pids.size(), 1u) << result->out;
  EXPECT_EQ(result->out, std::to_string(pids[0]) + "\ndone\n");
  EXPECT_EQ(result->err, "err\n");
  EXPECT_TRUE(test::ends(pids[0]));
}

// A worker thread still waiting for its child when the program ends: the
// sweep kills the child with what it started, before the process is gone
// (which on its own would not kill them on POSIX). The sweep is for good, so
// it runs in a process of its own, which exits 0 only when every process
// the child noted has ended.
TEST(EndChildProcessesDeathTest, KillsEveryChildStillWaitedForWithAllItStarted) {
  auto sweep = [] {
    int status = 0;
    {
      test::TempDir dir;
      const auto ids = dir.path() / "ids";
      ProcessSpec command = helper({"wait-for-sleeper"});
      command.env = {{"VEXEL_HELPER_IDS", path_to_utf8(ids)}};
      command.deadline = std::chrono::minutes(2);
      std::thread([command] { (void)run_process(command); }).detach();
      // The child notes its own id, then its sleeper's.
      const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (test::pids_in(ids).size() < 2 && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      auto pids = test::pids_in(ids);
      end_child_processes();
      if (pids.size() != 2) status = 2;
      for (long pid : pids)
        if (!test::ends(pid)) status = 1;
    }
    std::_Exit(status);
  };
  EXPECT_EXIT(sweep(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexel::platform
