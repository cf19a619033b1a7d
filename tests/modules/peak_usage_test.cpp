/*
 * Tests the peak-usage module, which shows a marker when a Unix time falls on a weekday inside an
 * hour window in US Pacific time. pacific_offset_seconds picks the standard or daylight offset by
 * the US switching rules, and render_peak_usage_at shifts the instant by it before checking
 * weekday and hour, so both are judged locally, not in UTC. Configuration can move the window or
 * change symbol, style and format; a window out of range or not increasing logs one warning and
 * never shows.
 */
#include "modules/peak_usage.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;

// Epoch seconds of a UTC wall-clock time.
std::int64_t utc(int year, unsigned month, unsigned day, int hour, int minute = 0, int second = 0) {
  using namespace std::chrono;
  // sys_days from a year/month/day is midnight UTC; adding the time parts and taking the count
  // gives seconds since the epoch.
  sys_seconds time = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} + seconds{second};
  return time.time_since_epoch().count();
}

// UTC-7 for daylight time and UTC-8 for standard time, as offsets in seconds.
constexpr std::int64_t k_daylight = -7 * 3600;
constexpr std::int64_t k_standard = -8 * 3600;
const std::string k_marker = "\u23F0 Peak";

TEST(PacificOffset, SwitchesAtTheUsDaylightSavingInstants) {
  struct Case {
    std::int64_t at;
    std::int64_t offset;
  };
  // Each switch is tested one second before and at the instant: daylight starts at 2:00 local
  // standard time on the second Sunday of March, 10:00 UTC, and ends at 2:00 local daylight time
  // on the first Sunday of November, 9:00 UTC.
  const Case cases[] = {
      {utc(2025, 1, 15, 18, 30), k_standard},
      {utc(2025, 7, 1, 12), k_daylight},
      {utc(2025, 12, 31, 23, 59, 59), k_standard},
      // 2025: the second Sunday of March is the 9th, the first of November the 2nd.
      {utc(2025, 3, 9, 9, 59, 59), k_standard},
      {utc(2025, 3, 9, 10), k_daylight},
      {utc(2025, 3, 8, 23), k_standard},
      {utc(2025, 3, 31, 0), k_daylight},
      {utc(2025, 11, 1, 23), k_daylight},
      {utc(2025, 11, 2, 8, 59, 59), k_daylight},
      {utc(2025, 11, 2, 9), k_standard},
      // 2026 starts March on a Sunday: 8 March and 1 November.
      {utc(2026, 3, 8, 9, 59, 59), k_standard},
      {utc(2026, 3, 8, 10), k_daylight},
      {utc(2026, 3, 1, 12), k_standard},
      {utc(2026, 11, 1, 8, 59, 59), k_daylight},
      {utc(2026, 11, 1, 9), k_standard},
      // 2024 is a leap year: 10 March and 3 November.
      {utc(2024, 3, 10, 9, 59, 59), k_standard},
      {utc(2024, 3, 10, 10), k_daylight},
      {utc(2024, 11, 3, 8, 59, 59), k_daylight},
      {utc(2024, 11, 3, 9), k_standard},
  };
  for (const auto& c : cases) EXPECT_EQ(pacific_offset_seconds(c.at), c.offset) << c.at;
}

TEST(PeakUsage, ShowsOnPacificWeekdaysWithinTheWindow) {
  struct Case {
    std::string_view when;
    std::int64_t at;
    bool active;
  };
  // The default window is 7:00 inclusive to 17:00 exclusive local time; 18:30 UTC minus 8 hours is
  // 10:30 PST. The weekday is taken after the shift, so a Saturday UTC instant that is Friday
  // afternoon locally still counts.
  const Case cases[] = {
      {"Wednesday 10:30 PST", utc(2025, 1, 15, 18, 30), true},
      {"Saturday 10:30 PST", utc(2025, 1, 18, 18, 30), false},
      {"Wednesday 07:00 PST", utc(2025, 1, 15, 15), true},
      {"Wednesday 06:59:59 PST", utc(2025, 1, 15, 14, 59, 59), false},
      {"Wednesday 16:59:59 PST", utc(2025, 1, 16, 0, 59, 59), true},
      {"Wednesday 17:00 PST", utc(2025, 1, 16, 1), false},
      {"Friday 16:30 PST, Saturday in UTC", utc(2025, 1, 11, 0, 30), true},
      {"Sunday 17:30 PDT, Monday in UTC", utc(2025, 3, 10, 0, 30), false},
      {"Monday 07:00 PDT", utc(2025, 3, 10, 14), true},
      {"Monday 06:59 PDT, 07:59 in standard time", utc(2025, 3, 10, 13, 59), false},
      {"Monday 16:30 PST after the switch back", utc(2025, 11, 4, 0, 30), true},
      {"Monday 17:30 PST", utc(2025, 11, 4, 1, 30), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_peak_usage_at({}, c.at), c.active ? std::optional(k_marker) : std::nullopt) << c.when;
  }
  // One second before the epoch is a Wednesday afternoon in Pacific time, inside the window, yet a
  // negative time renders nothing.
  EXPECT_EQ(render_peak_usage_at({}, -1), std::nullopt);
}

TEST(PeakUsage, WindowUntilMidnight) {
  // end_hour 24 runs the window to local midnight: 20:00 PST is 04:00 UTC the next day.
  VexelConfig late = config("[vexel.peak_usage]\nstart_hour = 20\nend_hour = 24");
  EXPECT_EQ(render_peak_usage_at(late, utc(2025, 1, 16, 3, 59, 59)), std::nullopt);  // Wed 19:59:59 PST
  EXPECT_EQ(render_peak_usage_at(late, utc(2025, 1, 16, 4)), k_marker);              // Wed 20:00 PST
  EXPECT_EQ(render_peak_usage_at(late, utc(2025, 1, 16, 7, 59, 59)), k_marker);      // Wed 23:59:59 PST
  EXPECT_EQ(render_peak_usage_at(late, utc(2025, 1, 16, 8)), std::nullopt);          // Thu 00:00 PST
}

TEST(PeakUsage, SymbolStyleAndFormat) {
  std::int64_t active = utc(2025, 1, 15, 18, 30);
  struct Case {
    std::string_view table;
    std::optional<std::string> expected;
  };
  // An empty symbol drops the prefix entirely, and a format naming an unknown variable renders
  // nothing.
  const Case cases[] = {
      {"style = 'bold'", "\x1b[1m" + k_marker + "\x1b[0m"},
      {"symbol = '!'", "!Peak"},
      {"symbol = ''", "Peak"},
      // The default symbol reaches a format too.
      {"format = '$symbol'", "\u23F0 "},
      {"format = '[$value]($style)'\nstyle = 'red'", "\x1b[31mPeak\x1b[0m"},
      {"format = '$nothing'", std::nullopt},
      {"disabled = true", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_peak_usage_at(config("[vexel.peak_usage]\n" + std::string(c.table)), active), c.expected)
        << c.table;
  }
}

TEST(PeakUsage, BadWindowsWarnAndNeverShow) {
  std::int64_t active = utc(2025, 1, 15, 18, 30);  // Wednesday 10:30 PST
  struct Case {
    std::string_view table;
    std::string_view warning;
  };
  // start_hour must be below end_hour; with only start_hour 18 set, the default end of 17 empties
  // the window. Range is checked separately: start 0–23, end 0–24.
  const Case cases[] = {
      {"start_hour = 9\nend_hour = 9",
       "vexel.peak_usage: start_hour (9) >= end_hour (9); overnight wrap-around is not supported — module will "
       "never activate"},
      {"start_hour = 22\nend_hour = 6",
       "vexel.peak_usage: start_hour (22) >= end_hour (6); overnight wrap-around is not supported — module will "
       "never activate"},
      {"start_hour = 18",
       "vexel.peak_usage: start_hour (18) >= end_hour (17); overnight wrap-around is not supported — module will "
       "never activate"},
      {"start_hour = 0\nend_hour = 25",
       "vexel.peak_usage: start_hour (0) or end_hour (25) out of range (start: 0–23, end: 0–24)"},
  };
  for (const auto& c : cases) {
    log::Capture capture;
    EXPECT_EQ(render_peak_usage_at(config("[vexel.peak_usage]\n" + std::string(c.table)), active), std::nullopt);
    ASSERT_EQ(capture.events().size(), 1u) << c.table;
    EXPECT_EQ(capture.events()[0].level, log::Level::warn);
    EXPECT_EQ(capture.events()[0].target, "vexel::modules::peak_usage");
    EXPECT_EQ(capture.events()[0].message, c.warning);
  }
  // A disabled table is not validated.
  log::Capture capture;
  // disabled is checked before validation, so an invalid window in a disabled table logs nothing.
  EXPECT_EQ(render_peak_usage_at(config("[vexel.peak_usage]\ndisabled = true\nstart_hour = 9\nend_hour = 9"), active),
            std::nullopt);
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
