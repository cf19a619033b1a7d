#include "platform/executable.hpp"

#include <gtest/gtest.h>

#include "support/os.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;

TEST(CurrentExecutable, IsTheAbsolutePathOfTheRunningProgramFile) {
  auto path = current_executable();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->is_absolute()) << *path;
  EXPECT_EQ(path->filename(), "vexel_tests" + std::string(test::k_executable_suffix));
  EXPECT_TRUE(fs::is_regular_file(*path));
  EXPECT_EQ(*path, fs::canonical(*path)) << "links and dots are resolved";
}

}  // namespace
}  // namespace vexel::platform
