// A full disk, which only POSIX can make for one process (a limit on the size
// of the files it writes); Windows has no such limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

// A disk that fills up half-way through the new settings: the old file stays
// whole, and no temporary file is left beside it.
TEST(UninstallProcess, AFailedRewriteLeavesTheSettingsUntouched) {
  TempDir home;
  std::string settings = R"({"statusLine": {"type": "command", "command": "vexel"}, "permissions": {"allow": [)";
  for (int i = 0; i < 200; ++i) settings += "\"Bash(tool-" + std::to_string(i) + ")\", ";
  settings += "\"Read\"]}}";
  auto path = home.write(".claude/settings.json", settings);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

  test::RunResult result =
      test::run_vexel({.args = {"uninstall"}, .env = {{"HOME", home.path().string()}}, .max_file_bytes = 1024});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Could not write " + path.string() + ": "), std::string::npos) << result.out;
  EXPECT_EQ(read_text(path), settings);
  std::vector<fs::path> entries(fs::directory_iterator(path.parent_path()), {});
  EXPECT_EQ(entries, std::vector<fs::path>{path});

  // With room enough the rewrite happens, and a private file stays private.
  result = test::run_vexel({.args = {"uninstall"}, .env = {{"HOME", home.path().string()}}});
  EXPECT_NE(result.out.find("Removed \"statusLine\" from " + path.string()), std::string::npos) << result.out;
  EXPECT_EQ(read_text(path).find("statusLine"), std::string::npos);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace vexel
