/*
 * Reads a modification time through platform::file_info, the same call vexel uses. The test fails,
 * and an epoch time_point is returned, when the time cannot be read.
 */
#include "support/file_times.hpp"

#include <gtest/gtest.h>

#include "platform/file.hpp"

namespace vexel::test {

std::chrono::system_clock::time_point modified(const std::filesystem::path& path) {
  auto info = platform::file_info(path);
  EXPECT_TRUE(info && info->modified) << path;
  return info && info->modified ? *info->modified : std::chrono::system_clock::time_point{};
}

}  // namespace vexel::test
