// What only POSIX has: a child ended by a signal.
#include <gtest/gtest.h>

#include "platform/process.hpp"

namespace vexel::platform {
namespace {

TEST(RunProcess, ReportsTheSignalThatEndedTheChild) {
  for (int signal_number : {6, 9, 15}) {
    auto result = run_process({.program = "sh", .args = {"-c", "kill -" + std::to_string(signal_number) + " $$"}});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->exit_status, 128 + signal_number);
    EXPECT_EQ(result->cutoff, Cutoff::none);
    EXPECT_FALSE(result->succeeded());
  }
}

}  // namespace
}  // namespace vexel::platform
