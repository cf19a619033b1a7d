/*
 * Checks that current_executable gives the running test program as an absolute, canonical path to
 * a regular file, whose name matches executable_file_name applied to "vexel_tests".
 */
#include "platform/executable.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;

TEST(CurrentExecutable, IsTheAbsolutePathOfTheRunningProgramFile) {
  auto path = current_executable();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->is_absolute()) << *path;
  EXPECT_EQ(path->filename(), executable_file_name("vexel_tests"));
  EXPECT_TRUE(fs::is_regular_file(*path));
  EXPECT_EQ(*path, fs::canonical(*path)) << "links and dots are resolved";
}

}  // namespace
}  // namespace vexel::platform
