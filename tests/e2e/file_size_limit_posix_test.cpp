// A limit on the size of the files vexel writes (RLIMIT_FSIZE), which only
// POSIX can set for one process: a write past it must fail as on a full disk,
// not end the process half-way through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.hpp"
#include "support/run_vexel.hpp"
#include "support/stand_in_starship.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

constexpr std::size_t k_limit = 16 << 10;

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The line is printed although its cache could not be written.
TEST(FileSizeLimit, ARenderStillPrintsWhenItsCacheCannotBeWritten) {
  TempDir project;
  test::StandInStarship starship;
  const std::string prompt(40000, 'x');
  starship.set_output_for("--status", prompt);
  project.write("vexel.toml", "lines = ['$starship_prompt']");
  const std::string transcript = (project.path() / "abc.jsonl").string();
  test::RunResult result =
      test::run_vexel({.stdin_text = R"({"workspace": {"current_dir": )" + test::json_string(project.path().string()) +
                                     R"(}, "transcript_path": )" + test::json_string(transcript) + "}",
                       .env = {{"PATH", starship.path_with_starship()}, {"HOME", project.path().string()}},
                       .max_file_bytes = k_limit});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, prompt + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(entries(project.path() / "vexel"), std::vector<fs::path>{});
}

// init reports the settings it could not rewrite and leaves no temporary file.
TEST(FileSizeLimit, InitReportsWhatItCouldNotWrite) {
  TempDir home;
  std::string settings = R"({"permissions": {"allow": [)";
  for (int i = 0; i < 2000; ++i) settings += "\"Bash(tool-" + std::to_string(i) + ")\", ";
  settings += "\"Read\"]}}";
  const fs::path path = home.write(".claude/settings.json", settings);

  test::RunResult result = test::run_vexel({.args = {"init", "--preset", "full"},
                                            .env = {{"HOME", home.path().string()}},
                                            .max_file_bytes = settings.size() + 10});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Could not write " + path.string() + ": File too large"), std::string::npos) << result.out;
  EXPECT_EQ(read_text(path), settings);
  const fs::path config = home.path() / ".config";
  EXPECT_EQ(entries(home.path()),
            (std::vector<fs::path>{home.path() / ".claude", path, config, config / "vexel.toml"}));
}

}  // namespace
}  // namespace vexel
