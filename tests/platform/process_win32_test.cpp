// What process_test.cpp shows with shell scripts, shown on Windows with the
// test helper program, and what only Windows has: the C runtime's parsing of
// a command line, environment names without case, programs found through
// PATH by extension.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path.hpp"
#include "platform/process.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/windows.hpp"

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

// The child's own C runtime splits the command line back into what was passed.
TEST(RunProcessWindows, ArgumentsReachTheChildUntouched) {
  ProcessSpec command = helper({"print-args", "a b", "$(x); 'q\"", "", "C:\\dir\\", "C:\\my dir\\", "say \"hi\"",
                                "\\\\", "\xC3\xA9\xE6\x97\xA5"});
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->out, "a b|$(x); 'q\"||C:\\dir\\|C:\\my dir\\|say \"hi\"|\\\\|\xC3\xA9\xE6\x97\xA5|");
  EXPECT_EQ(result->err, "");  // discarded
  EXPECT_EQ(result->exit_status, 3);
}

TEST(RunProcessWindows, SetsDirectoryEnvironmentAndInput) {
  test::TempDir dir;
  auto folder = dir.path() / path_from_utf8("\xC3\xA9\xE6\x97\xA5");
  std::filesystem::create_directories(folder);
  ProcessSpec command = helper({"where", "VEXEL_X"});
  command.cwd = folder;
  // Windows knows no case in names: the second is the same variable, and wins.
  command.env = {{"VEXEL_X", "one"}, {"vexel_x", "two \xE2\x9C\x93"}};
  command.stdin_data = "secret input\n";
  command.capture_stderr = true;
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->out, path_to_utf8(folder) + "\ntwo \xE2\x9C\x93\nsecret input\n");
  EXPECT_EQ(result->err, "oops\n");
  EXPECT_EQ(result->exit_status, 0);
}

// The block holds each name once, whatever its case, sorted without regard
// to case as Windows expects (the names here are ASCII), and the rest of the
// environment is inherited.
TEST(RunProcessWindows, TheEnvironmentBlockIsSortedAndHoldsEachNameOnce) {
  test::ScopedEnv inherited("VEXEL_INHERITED", "yes");
  ProcessSpec command = helper({"environment"});
  command.env = {{"Path", "C:\\only"}, {"VEXEL_NEW", "1"}};
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  std::vector<std::string> names;
  for (const std::string& line : lines_of(result->out)) {
    std::string name = line.substr(0, line.find('=', 1));
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    names.push_back(name);
  }
  // Wine appends variables of its own after the block: what comes up to ours is checked.
  auto ours = std::find(names.begin(), names.end(), "VEXEL_NEW");
  ASSERT_NE(ours, names.end()) << result->out;
  EXPECT_TRUE(std::is_sorted(names.begin(), ours + 1)) << result->out;
  EXPECT_EQ(std::count(names.begin(), names.end(), "PATH"), 1) << result->out;
  EXPECT_NE(result->out.find("\nPath=C:\\only\n"), std::string::npos) << result->out;
  EXPECT_NE(result->out.find("VEXEL_INHERITED=yes\n"), std::string::npos);
  EXPECT_NE(result->out.find("VEXEL_NEW=1\n"), std::string::npos);
}

TEST(RunProcessWindows, LargeInputAndOutputNeverWaitOnEachOther) {
  std::string input(1 << 20, 'x');
  ProcessSpec command = helper({"cat"});
  command.stdin_data = input;
  command.max_output_bytes = input.size();
  command.deadline = std::chrono::seconds(30);  // a hang guard under a busy Wine, not a speed check
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->out.size(), input.size());
  EXPECT_EQ(result->cutoff, Cutoff::none);

  ProcessSpec ignoring = helper({"print-bytes", "0"});
  ignoring.stdin_data = input;
  auto ignored = run_process(ignoring);
  ASSERT_TRUE(ignored);
  EXPECT_TRUE(ignored->succeeded());
  auto empty = run_process(helper({"cat"}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->out, "");  // standard input is empty by default
}

// A program is found in the folders of PATH as a .exe or .com; a batch file,
// whose arguments cmd.exe would read by rules of its own, is not started.
TEST(RunProcessWindows, ProgramsAreFoundOnPathAndBatchFilesAreNot) {
  test::TempDir bin;
  bin.write("tool.cmd", "@echo from a batch file\r\n");
  test::ScopedEnv path("PATH", path_to_utf8(bin.path()));
  EXPECT_FALSE(run_process({.program = "tool"}));
  std::filesystem::copy_file(test::test_helper(), bin.path() / "tool.exe");
  auto found = run_process({.program = "tool", .args = {"print-args", "x"}});
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->out, "x|");
  auto named = run_process({.program = path_to_utf8(bin.path() / "tool"), .args = {"print-args", "y"}});
  ASSERT_TRUE(named) << named.error();
  EXPECT_EQ(named->out, "y|");

  EXPECT_FALSE(run_process({.program = "vexel-no-such-program"}));
  ProcessSpec nowhere = helper({"print-args"});
  nowhere.cwd = bin.path() / "missing";
  EXPECT_FALSE(run_process(nowhere));
}

// A child that never finishes is killed at its deadline with everything it
// started, stopped or not.
TEST(RunProcessWindows, AChildPastItsDeadlineIsKilledWithItsJob) {
  for (const char* mode : {"stuck", "wait-for-sleeper"}) {
    ProcessSpec command = helper({mode});
    command.deadline = std::chrono::milliseconds(1000);
    auto result = run_process(command);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->cutoff, Cutoff::deadline) << mode;
    EXPECT_EQ(result->exit_status, 128 + 9) << mode;
    auto pids = test::pids_printed(result->out);
    EXPECT_FALSE(pids.empty()) << mode;
    for (long pid : pids) EXPECT_TRUE(test::ends(pid)) << mode << ": " << pid;
  }
}

TEST(RunProcessWindows, OutputBeyondTheCapKillsTheChild) {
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
    EXPECT_EQ(result->cutoff, c.cutoff) << c.args[1];
    EXPECT_LE(result->out.size(), 65u);
    EXPECT_LE(result->err.size(), 65u);
  }
}

// Once the child has ended, a process it left holding its output delays
// nothing and outlives nothing; what the child printed is kept.
TEST(RunProcessWindows, StopsWaitingWhenTheChildEnds) {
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

}  // namespace
}  // namespace vexel::platform
