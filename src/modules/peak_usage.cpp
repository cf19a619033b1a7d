/*
 * Decides whether an instant falls within weekday peak hours in US Pacific time and renders a
 * "Peak" marker when it does. The instant is split into a day count and seconds of the day, the
 * day is turned into a civil date to choose the daylight or standard offset, and the instant is
 * then shifted to local time. The local weekday and hour are checked against the configured
 * window, 7 to 17 by default. All date arithmetic is integer and uses floor division, so a day
 * count stays on the earlier day across a boundary.
 */
#include "modules/peak_usage.hpp"

#include <string_view>

#include "modules/module_rendering.hpp"
#include "platform/clock.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::modules::peak_usage";
constexpr std::int64_t k_day = 86400;
constexpr std::int64_t k_hour = 3600;

// Floor division, so instants before a day boundary fall on the earlier day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
};

// The proleptic Gregorian date of a day count since 1970-01-01.
CivilDate civil_from_days(std::int64_t days) {
  // 146097 is the number of days in 400 Gregorian years, so `era` counts whole 400-year cycles and
  // day_of_era runs from 0 to 146096.
  days += 719468;
  std::int64_t era = floor_div(days, 146097);
  auto day_of_era = static_cast<unsigned>(days - era * 146097);
  unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  unsigned shifted_month = (5 * day_of_year + 2) / 153;
  unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  // Months are counted from March: shifted_month 0 is March, and 10 and 11 are January and
  // February. Those two months therefore add one year on the next line.
  unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// The day count since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // This is the inverse convention: January and February count with the previous year, so that
  // each year ends with February.
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = floor_div(year, 400);
  auto year_of_era = static_cast<unsigned>(year - era * 400);
  unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Sunday 0 to Saturday 6; 1970-01-01 was a Thursday.
std::int64_t weekday_of(std::int64_t days) { return (days % 7 + 7 + 4) % 7; }

}  // namespace

std::int64_t pacific_offset_seconds(std::int64_t epoch_seconds) {
  constexpr std::int64_t k_daylight = -7 * k_hour;
  constexpr std::int64_t k_standard = -8 * k_hour;
  std::int64_t days = floor_div(epoch_seconds, k_day);
  // seconds_of_day lies in 0..86399 and is measured on the UTC day, like `date`.
  std::int64_t seconds_of_day = epoch_seconds - days * k_day;
  CivilDate date = civil_from_days(days);
  // April through October are wholly daylight time and December through February wholly standard
  // time. Only March and November need the transition day.
  if (date.month >= 4 && date.month <= 10) return k_daylight;
  if (date.month != 3 && date.month != 11) return k_standard;

  // Daylight time runs from the second Sunday of March, 02:00 standard time
  // (10:00 UTC), to the first Sunday of November, 02:00 daylight time (09:00
  // UTC). 1 March and 1 November fall on the same weekday, so one first
  // Sunday serves both.
  std::int64_t march_first = weekday_of(days_from_civil(date.year, 3, 1));
  unsigned first_sunday = march_first == 0 ? 1 : static_cast<unsigned>(8 - march_first);
  if (date.month == 3) {
    unsigned second_sunday = first_sunday + 7;
    // In March, daylight time starts on the second Sunday at 10:00 UTC and holds on every later
    // day of the month.
    bool daylight = date.day > second_sunday || (date.day == second_sunday && seconds_of_day >= 10 * k_hour);
    return daylight ? k_daylight : k_standard;
  }
  // In November, daylight time holds before the first Sunday, and on that Sunday only until 09:00
  // UTC.
  bool daylight = date.day < first_sunday || (date.day == first_sunday && seconds_of_day < 9 * k_hour);
  return daylight ? k_daylight : k_standard;
}

std::optional<std::string> render_peak_usage_at(const VexelConfig& config, std::int64_t epoch_seconds) {
  const auto& table = config.peak_usage;
  if (table && table->is_disabled()) return std::nullopt;
  // Instants before 1970 render nothing.
  if (epoch_seconds < 0) return std::nullopt;

  std::uint32_t start = 7, end = 17;
  if (table) {
    start = table->start_hour.value_or(start);
    end = table->end_hour.value_or(end);
    // A window such as start 22, end 6 is rejected with a warning rather than wrapped around
    // midnight.
    if (start >= end) {
      log::warn(k_target, "vexel.peak_usage: start_hour (" + std::to_string(start) + ") >= end_hour (" +
                              std::to_string(end) +
                              "); overnight wrap-around is not supported — module will never activate");
      return std::nullopt;
    }
    // Only `end` is bounded here. Once start < end <= 24 holds, start can be at most 23.
    if (end > 24) {
      log::warn(k_target, "vexel.peak_usage: start_hour (" + std::to_string(start) + ") or end_hour (" +
                              std::to_string(end) + ") out of range (start: 0–23, end: 0–24)");
      return std::nullopt;
    }
  }

  // Example: 15:30 UTC on a summer Monday shifted by -7 h is 08:30 local time, which gives hour 8,
  // inside the default 7–17 window.
  std::int64_t local = epoch_seconds + pacific_offset_seconds(epoch_seconds);
  std::int64_t local_days = floor_div(local, k_day);
  std::int64_t weekday = weekday_of(local_days);
  std::int64_t hour = (local - local_days * k_day) / k_hour;
  // Weekdays 1 to 5 are Monday to Friday. `end` is exclusive, so with end 17 the marker disappears
  // at 17:00.
  if (weekday < 1 || weekday > 5 || hour < start || hour >= end) return std::nullopt;

  // Unlike other modules, the default symbol also reaches a format's $symbol.
  PlainTable plain = plain_table(table);
  if (!plain.symbol) plain.symbol = "\u23F0 ";
  // The value "Peak" is always present, so this AbsentValue, which has an empty message, is never
  // emitted.
  return render_plain_module(plain, "Peak", {log::Level::warn, k_target, {}}, table_style(table));
}

std::optional<std::string> render_peak_usage(const Context&, const VexelConfig& config) {
  return render_peak_usage_at(config, platform::wall_clock_seconds());
}

}  // namespace vexel
