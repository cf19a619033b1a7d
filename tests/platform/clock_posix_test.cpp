// Local time from TZ.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.hpp"
#include "support/scoped_env.hpp"

namespace vexel::platform {
namespace {

// The machine's zone is TZ's, with its rules: outside daylight saving it
// agrees with the zone's fixed offset, inside it is an hour further east.
TEST(LocalTimePosix, TheMachineZoneFollowsTz) {
  auto hour_at = [](std::int64_t at, const TimeZone& zone) {
    std::optional<LocalTime> local = to_local_time(at, zone);
    return local ? local->hour : -1;
  };
  const std::int64_t winter = 1738332000, summer = 1751371200;  // 2025-01-31, 2025-07-01
  {
    test::ScopedEnv tz("TZ", "XST-9XDT,M3.5.0,M10.5.0");
    ::tzset();
    EXPECT_EQ(hour_at(winter, k_machine_zone), 23);
    EXPECT_EQ(hour_at(winter, k_machine_zone), hour_at(winter, fixed_zone(9 * 3600)));
    EXPECT_EQ(hour_at(summer, k_machine_zone), hour_at(summer, fixed_zone(10 * 3600)));
  }
  ::tzset();
}

}  // namespace
}  // namespace vexel::platform
