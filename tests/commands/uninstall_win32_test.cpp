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

}  // namespace
}  // namespace vexel
