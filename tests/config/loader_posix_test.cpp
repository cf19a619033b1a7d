// Configuration files that are devices, which only POSIX lets a link lead to.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/loader.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

// A cloned repository may carry a vexel.toml that links to an endless device.
TEST(LoadConfigPosix, ALinkToAnEndlessDeviceIsNoRegularFile) {
  test::TempDir dir;
  std::filesystem::create_symlink("/dev/zero", dir.path() / "vexel.toml");
  EXPECT_EQ(load_dedicated_config(dir.path() / "vexel.toml").error(),
            "cannot read config file " + (dir.path() / "vexel.toml").string() + ": not a regular file");
}

}  // namespace
}  // namespace vexel
