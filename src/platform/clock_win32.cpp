#include <limits>

#include "platform/clock.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {
namespace {

// FILETIME counts 100-nanosecond intervals since 1601-01-01.
constexpr std::int64_t k_ticks_per_second = 10'000'000;
constexpr std::int64_t k_seconds_1601_to_1970 = 11'644'473'600;
// Beyond this SYSTEMTIME has no year (30827).
constexpr std::int64_t k_last_second = 910'692'730'085;

std::optional<SYSTEMTIME> utc_parts(std::int64_t epoch_seconds) {
  if (epoch_seconds < -k_seconds_1601_to_1970 || epoch_seconds > k_last_second) return std::nullopt;
  auto ticks = static_cast<std::uint64_t>(epoch_seconds + k_seconds_1601_to_1970) * k_ticks_per_second;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME parts{};
  if (!::FileTimeToSystemTime(&time, &parts)) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<LocalTime> to_local_time(std::int64_t epoch_seconds, const TimeZone& zone) {
  std::optional<SYSTEMTIME> local;
  if (zone.fixed_east_seconds) {
    const std::int64_t offset = *zone.fixed_east_seconds;
    if ((offset > 0 && epoch_seconds > std::numeric_limits<std::int64_t>::max() - offset) ||
        (offset < 0 && epoch_seconds < std::numeric_limits<std::int64_t>::min() - offset))
      return std::nullopt;
    local = utc_parts(epoch_seconds + offset);
  } else if (std::optional<SYSTEMTIME> utc = utc_parts(epoch_seconds)) {
    // The Windows time zone with its rules for that year, as the clock in the
    // task bar shows it. TZ is a variable of Unix tools (Git's shell sets it),
    // which the C runtime would read in a form of its own.
    TIME_ZONE_INFORMATION machine{};
    SYSTEMTIME converted{};
    bool known = ::GetTimeZoneInformationForYear(utc->wYear, nullptr, &machine) ||
                 ::GetTimeZoneInformation(&machine) != TIME_ZONE_ID_INVALID;
    if (known && ::SystemTimeToTzSpecificLocalTime(&machine, &*utc, &converted)) local = converted;
  }
  if (!local) return std::nullopt;
  return LocalTime{local->wYear, local->wMonth, local->wDay, local->wDayOfWeek, local->wHour, local->wMinute};
}

}  // namespace vexel::platform
