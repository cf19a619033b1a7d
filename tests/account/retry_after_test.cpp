#include "account/retry_after.hpp"

#include <gtest/gtest.h>

namespace vexel {
namespace {

TEST(ParseRetryAfter, SecondsOrAnHttpDateHeldAtFifteenMinutes) {
  constexpr std::uint64_t k_now = 1738332000;  // Fri, 31 Jan 2025 14:00:00 GMT
  struct Case {
    const char* value;
    std::optional<long> seconds;
  };
  const Case cases[] = {
      {"120", 120},
      {"0", 0},
      {"900", 900},
      {"901", 900},
      {"99999999999999999999", std::nullopt},
      {"Fri, 31 Jan 2025 14:05:00 GMT", 300},
      {"Fri, 31 Jan 2025 13:00:00 GMT", 0},
      {"Sat, 01 Feb 2025 14:00:00 GMT", 900},
      {"Fri, 31 Jan 2025 14:05:00 UTC", std::nullopt},
      {"Fri, 31 Foo 2025 14:05:00 GMT", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto wait = parse_retry_after(c.value, k_now);
    if (c.seconds) {
      ASSERT_TRUE(wait) << c.value;
      EXPECT_EQ(wait->count(), *c.seconds) << c.value;
    } else {
      EXPECT_EQ(wait, std::nullopt) << c.value;
    }
  }
}

}  // namespace
}  // namespace vexel
