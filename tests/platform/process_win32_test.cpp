// What only Windows has: environment names without case, an environment
// block in the order Windows expects, programs found through PATH by their
// extension, and batch files, which are not started.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path.hpp"
#include "platform/process.hpp"
#include "support/helper_program.hpp"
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

// Windows knows no case in names: the second is the same variable, and wins,
// over the inherited one as well.
TEST(RunProcessWindows, VariableNamesHaveNoCase) {
  test::ScopedEnv inherited("VEXEL_INHERITED", "old");
  ProcessSpec command = helper({"where", "VEXEL_X", "VEXEL_INHERITED"});
  command.env = {{"VEXEL_X", "one"}, {"vexel_x", "two \xE2\x9C\x93"}, {"Vexel_Inherited", "new"}};
  auto result = run_process(command);
  ASSERT_TRUE(result) << result.error();
  auto lines = lines_of(result->out);
  ASSERT_EQ(lines.size(), 3u) << result->out;
  EXPECT_EQ(lines[1], "two \xE2\x9C\x93");
  EXPECT_EQ(lines[2], "new");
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

// A program is found as a .exe or .com, in the folders of PATH or in the
// folder named; a batch file, whose arguments cmd.exe would read by rules of
// its own, is not started.
TEST(RunProcessWindows, ProgramsAreFoundByExtensionAndBatchFilesAreNot) {
  test::TempDir bin;
  bin.write("tool.cmd", "@echo from a batch file\r\n");
  test::ScopedEnv path("PATH", path_to_utf8(bin.path()));
  EXPECT_FALSE(run_process({.program = "tool"}));
  EXPECT_FALSE(run_process({.program = path_to_utf8(bin.path() / "tool.cmd")}));
  std::filesystem::copy_file(test::test_helper(), bin.path() / "tool.exe");
  auto found = run_process({.program = "tool", .args = {"print-args", "x"}});
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->out, "x|");
  auto named = run_process({.program = path_to_utf8(bin.path() / "tool"), .args = {"print-args", "y"}});
  ASSERT_TRUE(named) << named.error();
  EXPECT_EQ(named->out, "y|");
}

}  // namespace
}  // namespace vexel::platform
