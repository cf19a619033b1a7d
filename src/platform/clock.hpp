#pragma once

#include <cstdint>
#include <optional>

namespace vexel::platform {

/// Whole seconds since the Unix epoch on the wall clock; 0 before 1970.
std::uint64_t now_epoch_seconds();

/// Seconds since the Unix epoch on the wall clock, rounded down: negative before 1970.
std::int64_t wall_clock_seconds();

/// A moment broken down in the machine's local time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;    ///< 1-12
  int day = 1;      ///< 1-31
  int weekday = 4;  ///< 0 = Sunday
  int hour = 0;     ///< 0-23
  int minute = 0;
};

/// A time zone: the machine's own with its rules, or a fixed offset from UTC.
struct TimeZone {
  /// Seconds east of UTC all year round; nothing for the machine's zone.
  std::optional<std::int32_t> fixed_east_seconds;
};

/// The machine's time zone: TZ on POSIX, the system setting on Windows.
inline constexpr TimeZone k_machine_zone{};

/// A zone `east_seconds` east of UTC, without daylight saving.
constexpr TimeZone fixed_zone(std::int32_t east_seconds) { return TimeZone{east_seconds}; }

/// `epoch_seconds` in `zone`, or nothing when that moment cannot be expressed
/// as a calendar date.
std::optional<LocalTime> to_local_time(std::int64_t epoch_seconds, const TimeZone& zone);

}  // namespace vexel::platform
