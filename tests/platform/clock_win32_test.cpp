// Local time from the Windows time zone.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.hpp"
#include "support/scoped_env.hpp"

namespace vexel::platform {
namespace {

// Without TZ the C runtime takes the Windows time zone too: it is an
// independent reckoning of the same local time, daylight saving included.
TEST(LocalTimeWindows, FollowsTheWindowsTimeZone) {
  test::ScopedEnv no_tz("TZ", std::nullopt);
  ::_tzset();
  for (std::int64_t at : {0LL, 1738332000LL, 1751371200LL, 1767225599LL, 4102444800LL}) {
    __time64_t t = at;
    std::tm expected{};
    ASSERT_EQ(::_localtime64_s(&expected, &t), 0) << at;
    std::optional<LocalTime> local = to_local_time(at, k_machine_zone);
    ASSERT_TRUE(local) << at;
    EXPECT_EQ(local->year, expected.tm_year + 1900) << at;
    EXPECT_EQ(local->month, expected.tm_mon + 1) << at;
    EXPECT_EQ(local->day, expected.tm_mday) << at;
    EXPECT_EQ(local->weekday, expected.tm_wday) << at;
    EXPECT_EQ(local->hour, expected.tm_hour) << at;
    EXPECT_EQ(local->minute, expected.tm_min) << at;
  }
}

// TZ, a variable of Unix tools, plays no part; moments with no calendar date
// give nothing.
TEST(LocalTimeWindows, IgnoresTzAndKnowsItsRange) {
  std::optional<LocalTime> before = to_local_time(1738332000, k_machine_zone);
  {
    test::ScopedEnv tz("TZ", "XST-9");
    ::_tzset();
    std::optional<LocalTime> with_tz = to_local_time(1738332000, k_machine_zone);
    ASSERT_TRUE(before && with_tz);
    EXPECT_EQ(with_tz->hour, before->hour);
  }
  ::_tzset();
  for (const TimeZone& zone : {k_machine_zone, fixed_zone(0)}) {
    EXPECT_EQ(to_local_time(-11644473601LL, zone), std::nullopt);  // before 1601
    EXPECT_TRUE(to_local_time(-11644473600LL + 86400, zone));
  }
}

}  // namespace
}  // namespace vexel::platform
