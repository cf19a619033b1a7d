// `vexel uninstall` as a Windows user runs it: from the very vexel.exe it
// removes, installed under %LOCALAPPDATA%\Programs\vexel.
#include <gtest/gtest.h>

#include "platform/path.hpp"
#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using platform::path_to_utf8;

TEST(UninstallWindows, RemovesTheRunningExecutableFromItsInstallFolder) {
  test::TempDir base, home, temporary;
  // A user name that is not ASCII ends up in every path.
  fs::path local_app_data = base.path() / path_from_utf8("\xC3\xA9\xE6\x97\xA5") / "AppData" / "Local";
  fs::path installed = local_app_data / "Programs" / "vexel" / "vexel.exe";
  fs::create_directories(installed.parent_path());
  fs::copy_file(path_from_utf8(VEXEL_BINARY), installed);

  auto result = test::run_vexel({.args = {"uninstall"},
                                 .program = installed,
                                 .env = {{"HOME", path_to_utf8(home.path())},
                                         {"LOCALAPPDATA", path_to_utf8(local_app_data)},
                                         {"TMP", path_to_utf8(temporary.path())},
                                         {"TEMP", path_to_utf8(temporary.path())}}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Removed: " + path_to_utf8(installed));
  EXPECT_FALSE(fs::exists(installed));
  // Moved aside, then deleted where Windows allows it; Wine leaves it in the temporary folder.
  for (const auto& entry : fs::directory_iterator(temporary.path()))
    EXPECT_TRUE(path_to_utf8(entry.path().filename()).starts_with("vexel-removed-")) << entry.path();

  auto again =
      test::run_vexel({.args = {"uninstall"},
                       .env = {{"HOME", path_to_utf8(home.path())}, {"LOCALAPPDATA", path_to_utf8(local_app_data)}}});
  EXPECT_EQ(again.out.substr(0, again.out.find('\n')),
            "Binary not found at " + path_to_utf8(installed) + " \xE2\x80\x94 skipping.");
}

// Deleting a folder is refused with the same error as deleting a running
// program: a folder at the executable's path is reported and stays, contents
// and all; only the running program itself is ever moved aside.
TEST(UninstallWindows, AFolderAtTheExecutablePathIsReportedAndLeftInPlace) {
  test::TempDir base, home, temporary;
  // Written component by component: the paths vexel reports use backslashes alone.
  fs::path installed = base.write(fs::path("Programs") / "vexel" / "vexel.exe" / "inside.txt", "kept").parent_path();
  fs::path local_bin = home.write(fs::path(".local") / "bin" / "vexel.exe" / "inside.txt", "kept").parent_path();

  auto result = test::run_vexel({.args = {"uninstall"},
                                 .env = {{"HOME", path_to_utf8(home.path())},
                                         {"LOCALAPPDATA", path_to_utf8(base.path())},
                                         {"TMP", path_to_utf8(temporary.path())},
                                         {"TEMP", path_to_utf8(temporary.path())}}});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const fs::path& folder : {installed, local_bin}) {
    EXPECT_NE(result.out.find("Could not remove " + path_to_utf8(folder) + ": "), std::string::npos) << result.out;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  EXPECT_EQ(result.out.find("Removed: "), std::string::npos) << result.out;
  EXPECT_EQ(test::read_text(installed / "inside.txt"), "kept");
  EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace
}  // namespace vexel
