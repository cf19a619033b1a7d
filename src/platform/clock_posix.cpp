/*
 * Breaks epoch seconds into calendar fields with the reentrant C time functions: a fixed zone
 * shifts the seconds by its offset and reads them as UTC, the machine zone uses localtime_r.
 */
#include <ctime>
#include <limits>

#include "platform/clock.hpp"

namespace vexel::platform {

std::optional<LocalTime> to_local_time(std::int64_t epoch_seconds, const TimeZone& zone) {
  std::tm tm{};
  if (zone.fixed_east_seconds) {
    const std::int64_t offset = *zone.fixed_east_seconds;
    // An offset that would overflow int64 is a miss, e.g. the largest epoch second with offset
    // +3600.
    if ((offset > 0 && epoch_seconds > std::numeric_limits<std::int64_t>::max() - offset) ||
        (offset < 0 && epoch_seconds < std::numeric_limits<std::int64_t>::min() - offset))
      return std::nullopt;
    std::time_t t = static_cast<std::time_t>(epoch_seconds + offset);
    if (::gmtime_r(&t, &tm) == nullptr) return std::nullopt;
  } else {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  }
  // struct tm counts years from 1900 and months from 0.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min};
}

}  // namespace vexel::platform
