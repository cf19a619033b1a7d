#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace vexel::platform {
namespace {

constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();

// A fixed zone shifts the moment before breaking it down: the date, the
// weekday and the clock all move with it, either side of UTC and of 1970.
TEST(LocalTime, AFixedZoneShiftsTheWholeDate) {
  struct Case {
    std::int64_t at;
    std::int32_t east;
    LocalTime expected;  // year, month, day, weekday, hour, minute
  };
  const Case cases[] = {
      {0, 0, {1970, 1, 1, 4, 0, 0}},
      {1738332000, 9 * 3600, {2025, 1, 31, 5, 23, 0}},
      {1738332000 + 3600, 9 * 3600, {2025, 2, 1, 6, 0, 0}},
      {1738332000, -(5 * 3600 + 1800), {2025, 1, 31, 5, 8, 30}},
      {-1, 0, {1969, 12, 31, 3, 23, 59}},
      {-31536000, 3600, {1969, 1, 1, 3, 1, 0}},
      {1767225599, 60, {2026, 1, 1, 4, 0, 0}},
      {951782400, 0, {2000, 2, 29, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    std::optional<LocalTime> local = to_local_time(c.at, fixed_zone(c.east));
    ASSERT_TRUE(local) << c.at;
    const LocalTime& e = c.expected;
    EXPECT_EQ((std::array{local->year, local->month, local->day, local->weekday, local->hour, local->minute}),
              (std::array{e.year, e.month, e.day, e.weekday, e.hour, e.minute}))
        << c.at << " " << c.east;
  }
}

// Moments no calendar can hold give nothing, also where adding the offset
// would pass the end of the number range.
TEST(LocalTime, MomentsBeyondAnyCalendarGiveNothing) {
  for (std::int32_t east : {0, 9 * 3600, -9 * 3600}) {
    EXPECT_EQ(to_local_time(k_max, fixed_zone(east)), std::nullopt) << east;
    EXPECT_EQ(to_local_time(k_min, fixed_zone(east)), std::nullopt) << east;
    EXPECT_EQ(to_local_time(k_max - 100, fixed_zone(east)), std::nullopt) << east;
    EXPECT_EQ(to_local_time(k_min + 100, fixed_zone(east)), std::nullopt) << east;
  }
  EXPECT_EQ(to_local_time(k_max, k_machine_zone), std::nullopt);
}

}  // namespace
}  // namespace vexel::platform
