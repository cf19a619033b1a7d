/*
 * Checks the usage-limit texts: render_window_text turns one window's percentage and reset time
 * into text through placeholders, and render_usage_token builds each token (main, per-model,
 * single model, extra usage) from a UsageLimitsData and the optional usage_limits table. Both take
 * the current time and a time zone as arguments, so every expectation here is fixed against k_now
 * and a zero-offset zone. Percentages round half to even, and the style of every token follows the
 * level of the busiest main window.
 */
#include "modules/usage_limits.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "platform/clock.hpp"

namespace vexel {
namespace {

// 2025-01-31T14:00:00Z, a Friday.
constexpr std::uint64_t k_now = 1738332000;

// Zero offset, so clock times in the expectations read as UTC.
constexpr platform::TimeZone k_utc = platform::fixed_zone(0);

// Renders a five-hour window of 18000 s unless told otherwise; the pace depends on this length.
std::string window(double pct, std::optional<std::uint64_t> reset, std::string_view format,
                   std::uint64_t seconds = 18000, const platform::TimeZone& zone = k_utc) {
  return render_window_text(pct, reset, seconds, format, k_now, zone);
}

// Pace for the first case: 7500 s remain of 18000, so 10500 s or 58.3% of the window has passed;
// 58.3 − 37.4 = 20.9, shown as +21%. Positive pace means usage lags time, negative means it runs
// ahead.
TEST(RenderWindowText, Placeholders) {
  struct Case {
    double pct;
    std::optional<std::uint64_t> reset;
    const char* format;
    const char* expected;
  };
  // {reset} shows hours and minutes under a day (7500 s is 2h5m) and days and hours from a day on,
  // dropping the rest (3 days, 4 h and 59 s give 3d4h); 30 s shows 0m. {reset_at} shows a clock
  // time, with the weekday in front once the reset falls on another day. A missing reset gives ?
  // for reset, clock time and pace; a reset at or before now gives now and a pace of ?.
  // {remaining} is 100 − pct floored at 0, so 130 shows 0.
  const Case cases[] = {
      {37.4, k_now + 7500, "{pct}% {remaining}% {reset} {reset_at} {pace}", "37% 63% 2h5m 4:05 PM +21%"},
      {12.5, k_now + 3 * 86400 + 4 * 3600 + 59, "{reset} {reset_at}", "3d4h Mon 6:00 PM"},
      {40, k_now + 9000, "{pace}", "+10%"},  // half the window gone, 40% used
      {60, k_now + 9000, "{pace}", "-10%"},
      {50, k_now + 9000, "{pace}", "+0%"},
      {2.5, k_now + 3600, "{pct} {reset}", "2 1h0m"},  // a half goes to the even neighbour
      {3.5, k_now + 30, "{pct} {reset}", "4 0m"},
      {0.5, std::nullopt, "{pct} {remaining} {reset} {reset_at} {pace}", "0 100 ? ? ?"},
      {100.0, k_now, "{remaining} {reset} {reset_at} {pace}", "0 now now ?"},
      {130.0, k_now - 1, "{remaining} {reset}", "0 now"},
      {99.5, k_now + 18000 * 3, "{pace} {remaining}", "-100% 0"},  // reset further away than the window
      {10, k_now + 90, "{pct}{pct} {x} {Pct}", "1010 {x} {Pct}"},
      {10, k_now + 43200 + 300, "{reset_at}", "Sat 2:05 AM"},
      {10, UINT64_MAX, "{reset} {reset_at}", "213503982314481d17h ?"},  // beyond any calendar
  };
  // Placeholders are case-sensitive, unknown ones stay literal and each repeat is replaced. With
  // the reset three windows away the elapsed share counts as zero, so the pace is 0 − 99.5,
  // rounded to −100. UINT64_MAX still yields a duration, while its clock time is ?.
  for (const auto& c : cases) EXPECT_EQ(window(c.pct, c.reset, c.format), c.expected) << c.format << " " << c.pct;
}

TEST(RenderWindowText, ReplacesEveryOneOfAHugeNumberOfPlaceholders) {
  // 400000 placeholders in all, and every one must be replaced.
  constexpr int k_count = 200000;
  std::string format, expected;
  for (int i = 0; i < k_count; ++i) {
    format += "{pct}|{reset}";
    expected += "37|2h5m";
  }
  EXPECT_EQ(window(37.4, k_now + 7500, format), expected);
}

TEST(RenderWindowText, ClockTimeFollowsTheLocalZone) {
  // Nine hours east, k_now is 23:00 local, so five minutes past the next local midnight already
  // carries Sat although the UTC day is unchanged.
  constexpr platform::TimeZone k_east = platform::fixed_zone(9 * 3600);  // now is 23:00 on Friday
  EXPECT_EQ(window(1, k_now + 1800, "{reset_at}", 18000, k_east), "11:30 PM");
  EXPECT_EQ(window(1, k_now + 3900, "{reset_at}", 18000, k_east), "Sat 12:05 AM");
  EXPECT_EQ(window(1, k_now + 13 * 3600, "{reset_at}", 18000, k_east), "Sat 12:00 PM");
}

// Reset texts in two forms, a Z suffix and a numeric offset with a fractional second; both parse,
// giving resets 7500 s and three days four hours after k_now.
UsageLimitsData sample_data() {
  UsageLimitsData data;
  data.five_hour_pct = 37.4;
  data.seven_day_pct = 12.6;
  data.five_hour_resets_at = "2025-01-31T16:05:00Z";
  data.seven_day_resets_at = "2025-02-03T18:00:00.5+00:00";
  return data;
}

// Pins now and the zone so no result depends on the real clock.
std::optional<std::string> render(UsageToken token, const UsageLimitsData& data, const VexelConfig& config = {}) {
  return render_usage_token(token, data, config, k_now, k_utc);
}

TEST(UsageTokens, MainTextWithDefaults) {
  // Defaults: each main window as label, pct and reset, joined by ' | '; 12.6 rounds to 13.
  EXPECT_EQ(render(UsageToken::main, sample_data()), "5h: 37% resets in 2h5m | 7d: 13% resets in 3d4h");

  // The session's epochs win over the service's texts.
  UsageLimitsData data = sample_data();
  data.five_hour_resets_at_epoch = k_now + 60;
  data.seven_day_resets_at = "";
  // The epoch 60 s ahead replaces the 7500 s text, giving 1m, and an empty seven-day text gives ?.
  EXPECT_EQ(render(UsageToken::main, data), "5h: 37% resets in 1m | 7d: 13% resets in ?");
}

TEST(UsageTokens, MainTextPartsAndSeparator) {
  UsageLimitsData data = sample_data();
  data.seven_day_sonnet_pct = 33;
  data.extra_usage_enabled = true;
  data.extra_usage_utilization = 4;
  VexelConfig config;
  config.usage_limits.emplace();
  config.usage_limits->five_hour_format = "A{pct}";
  config.usage_limits->seven_day_format = "B{pct}";
  config.usage_limits->separator = "/";
  // Enabled extra usage is appended after the windows; credits and limit are missing, so both
  // amounts show $?.
  EXPECT_EQ(render(UsageToken::main, data, config), "A37/B13/💤 extra: 4% ($?/$?)");

  config.usage_limits->show_per_model = true;
  // show_per_model puts the per-model text between the windows and the extra usage.
  EXPECT_EQ(render(UsageToken::main, data, config), "A37/B13/sonnet 33%/💤 extra: 4% ($?/$?)");

  // Without the table the per-model text never joins the main token.
  EXPECT_EQ(render(UsageToken::main, data), "5h: 37% resets in 2h5m | 7d: 13% resets in 3d4h | 💤 extra: 4% ($?/$?)");
}

TEST(UsageTokens, WithoutMainWindowsOnlyExtraUsageShows) {
  UsageLimitsData data;
  // No window figures and no extra usage: the main token is absent.
  EXPECT_EQ(render(UsageToken::main, data), std::nullopt);
  data.extra_usage_enabled = false;
  data.extra_usage_utilization = 50;
  EXPECT_EQ(render(UsageToken::main, data), std::nullopt);
  data.extra_usage_enabled = true;
  data.extra_usage_monthly_limit = 5000;
  data.extra_usage_used_credits = 2500;
  // Credits are hundredths of a dollar, so 2500 and 5000 print as $25.00 and $50.00; with no
  // window present, utilization 50 shows the ⚡ mark.
  EXPECT_EQ(render(UsageToken::main, data), "⚡ extra: 50% ($25.00/$50.00)");

  // A reset text alone makes the windows present.
  data.five_hour_resets_at = "2025-01-31T15:00:00Z";
  // The five-hour reset 3600 s ahead makes both windows show at 0%, the seven-day reset unknown,
  // and the extra mark becomes 💤.
  EXPECT_EQ(render(UsageToken::main, data),
            "5h: 0% resets in 1h0m | 7d: 0% resets in ? | 💤 extra: 50% ($25.00/$50.00)");
}

TEST(UsageTokens, PerModelWindows) {
  UsageLimitsData data = sample_data();
  // sample_data has no per-model figures, so every per-model token is absent.
  EXPECT_EQ(render(UsageToken::per_model, data), std::nullopt);
  EXPECT_EQ(render(UsageToken::opus, data), std::nullopt);

  data.seven_day_opus_pct = 71.5;
  data.seven_day_opus_resets_at = "2025-02-01T14:00:00Z";
  data.seven_day_cowork_pct = 0;
  data.seven_day_oauth_apps_pct = 2;
  data.seven_day_oauth_apps_resets_at = "not a time";
  // A per-model window shows whenever its pct is set, zero included; 71.5 rounds to 72, and
  // oauth_apps is labelled oauth.
  EXPECT_EQ(render(UsageToken::per_model, data), "opus 72% | cowork 0% | oauth 2%");
  EXPECT_EQ(render(UsageToken::opus, data), "opus 72%");
  EXPECT_EQ(render(UsageToken::sonnet, data), std::nullopt);
  EXPECT_EQ(render(UsageToken::cowork, data), "cowork 0%");

  VexelConfig config;
  config.usage_limits.emplace();
  config.usage_limits->opus_format = "O {pct} {reset} {pace}";
  config.usage_limits->oauth_apps_format = "A {reset}";
  config.usage_limits->separator = ", ";
  // Per-model windows span seven days: 86400 s remain of 604800, so 85.7% has passed and 85.7 −
  // 71.5 gives +14%; one day shows as 1d0h, and an unparsable reset text as ?.
  EXPECT_EQ(render(UsageToken::per_model, data, config), "O 72 1d0h +14%, cowork 0%, A ?");
  EXPECT_EQ(render(UsageToken::oauth_apps, data, config), "A ?");
}

// Windows that render to empty text still rendered: their styled join is due, empty or not.
TEST(UsageTokens, PerModelWindowsOfEmptyTextStillRender) {
  UsageLimitsData data = sample_data();
  data.seven_day_opus_pct = 71.5;
  VexelConfig config;
  config.usage_limits.emplace();
  config.usage_limits->opus_format = "";
  // An empty format still leaves the window present: the token is an empty string, not absent.
  EXPECT_EQ(render(UsageToken::per_model, data, config), "");
  EXPECT_EQ(render(UsageToken::opus, data, config), "");
  config.usage_limits->style = "bold";
  EXPECT_EQ(render(UsageToken::per_model, data, config), "\x1b[1m\x1b[0m");

  data.seven_day_sonnet_pct = 3;
  config.usage_limits->sonnet_format = "";
  config.usage_limits->style.reset();
  // Two empty windows still join, leaving only the separator.
  EXPECT_EQ(render(UsageToken::per_model, data, config), " | ");
  // The main token takes the per-model text only when it is not empty.
  config.usage_limits->separator = "/";
  config.usage_limits->show_per_model = true;
  config.usage_limits->five_hour_format = "A";
  config.usage_limits->seven_day_format = "B";
  // The per-model text is now the separator alone, '/', which is not empty, so main joins A, B and
  // '/' into 'A/B//'.
  EXPECT_EQ(render(UsageToken::main, data, config), "A/B//");
  config.usage_limits->sonnet_format.reset();
  EXPECT_EQ(render(UsageToken::main, data, config), "A/B//sonnet 3%");
  data.seven_day_opus_pct.reset();
  data.seven_day_sonnet_pct.reset();
  // With no per-model window left, main drops that part and per_model is absent.
  EXPECT_EQ(render(UsageToken::main, data, config), "A/B");
  EXPECT_EQ(render(UsageToken::per_model, data, config), std::nullopt);
}

TEST(UsageTokens, ExtraUsageFigures) {
  struct Case {
    std::optional<double> utilization, used, limit;
    double five_hour, seven_day;
    std::optional<double> warn_threshold;
    const char* expected;
  };
  // {used}, {limit} and {remaining_credits} are dollar amounts with two decimals; remaining is
  // limit − used, 0.00 when used exceeds the limit, and ? when either is missing.
  const char* format = "{active} {pct} {used} {limit} {remaining_credits}";
  // {active}: a main window at 100 or 100.5 gives ⚡ where 20 gives 💤; with both main windows at 0,
  // utilization must exceed warn_threshold (0 when unset), so 0, and 60 against 60, give 💤 while
  // 0.5, 2.5 and 60.5 give ⚡. A pct of 2.5 rounds to 2, and 0.5 and 1.5 credits both print 0.01.
  const Case cases[] = {
      {4, 150, 2000, 100, 0, {}, "⚡ 4 1.50 20.00 18.50"},
      {4, 150, 2000, 20, 100.5, {}, "⚡ 4 1.50 20.00 18.50"},
      {4, {}, 2000, 20, 0, {}, "💤 4 ? 20.00 ?"},
      {{}, 2500, 2000, 20, 0, {}, "💤 ? 25.00 20.00 0.00"},
      {0.5, 1, {}, 0, 0, {}, "⚡ 0 0.01 ? ?"},  // extra usage only, above the default level 0
      {0, 0, 100, 0, 0, {}, "💤 0 0.00 1.00 1.00"},
      {60, 0, 100, 0, 0, 60, "💤 60 0.00 1.00 1.00"},
      {60.5, 0, 100, 0, 0, 60, "⚡ 60 0.00 1.00 1.00"},
      {2.5, 0.5, 1.5, 0, 0, {}, "⚡ 2 0.01 0.01 0.01"},
  };
  for (const auto& c : cases) {
    UsageLimitsData data;
    data.extra_usage_enabled = true;
    data.extra_usage_utilization = c.utilization;
    data.extra_usage_used_credits = c.used;
    data.extra_usage_monthly_limit = c.limit;
    data.five_hour_pct = c.five_hour;
    data.seven_day_pct = c.seven_day;
    VexelConfig config;
    config.usage_limits.emplace();
    config.usage_limits->extra_usage_format = format;
    config.usage_limits->warn_threshold = c.warn_threshold;
    EXPECT_EQ(render(UsageToken::extra_usage, data, config), c.expected) << c.expected;
  }
}

TEST(UsageTokens, AnOutdatedRemainingPlaceholderWarnsOnEveryRender) {
  UsageLimitsData data;
  data.extra_usage_enabled = true;
  data.extra_usage_monthly_limit = 1000;
  data.extra_usage_used_credits = 100;
  VexelConfig config;
  config.usage_limits.emplace();
  config.usage_limits->extra_usage_format = "{remaining} left of {limit}";
  log::Capture capture;
  // {remaining} stays literal and the warning is logged on each render, through the extra-usage
  // token and again through main, which includes it.
  EXPECT_EQ(render(UsageToken::extra_usage, data, config), "{remaining} left of 10.00");
  EXPECT_EQ(render(UsageToken::main, data, config), "{remaining} left of 10.00");
  const std::string warning =
      "`extra_usage_format` contains `{remaining}` which is no longer substituted; use `{remaining_credits}` for "
      "the dollar amount remaining";
  EXPECT_EQ(capture.messages(log::Level::warn), (std::vector<std::string>{warning, warning}));
  // Warnings go to the usage_limits target.
  EXPECT_EQ(capture.events().at(0).target, "vexel::modules::usage_limits");
}

TEST(UsageTokens, StyleFollowsTheBusiestMainWindow) {
  UsageLimitsData data = sample_data();
  data.five_hour_pct = 20;
  data.seven_day_pct = 55;
  data.seven_day_sonnet_pct = 5;
  VexelConfig config;
  config.usage_limits.emplace();
  config.usage_limits->five_hour_format = "a";
  config.usage_limits->seven_day_format = "b";
  config.usage_limits->show_per_model = true;
  config.usage_limits->style = "green";
  config.usage_limits->warn_threshold = 50;
  config.usage_limits->warn_style = "yellow";
  config.usage_limits->critical_threshold = 80;
  config.usage_limits->critical_style = "bold red";

  // 55 reaches warn 50 but not critical 80, so yellow (ESC[33m) wraps the whole main token.
  EXPECT_EQ(render(UsageToken::main, data, config), "\x1b[33ma | b | sonnet 5%\x1b[0m");
  // A per-model token takes the main windows' level, not its own 5%.
  EXPECT_EQ(render(UsageToken::sonnet, data, config), "\x1b[33msonnet 5%\x1b[0m");
  data.five_hour_pct = 80;
  // Reaching 80 exactly counts as critical: bold red, ESC[1;31m.
  EXPECT_EQ(render(UsageToken::sonnet, data, config), "\x1b[1;31msonnet 5%\x1b[0m");
  data.five_hour_pct = 10;
  data.seven_day_pct = 0;
  // Below warn the base style applies: green, ESC[32m.
  EXPECT_EQ(render(UsageToken::sonnet, data, config), "\x1b[32msonnet 5%\x1b[0m");

  // With no main usage at all, extra usage sets the level.
  data.five_hour_pct = 0;
  data.extra_usage_utilization = 90;
  // Extra utilization 90 passes critical 80.
  EXPECT_EQ(render(UsageToken::sonnet, data, config), "\x1b[1;31msonnet 5%\x1b[0m");

  // A threshold without its style (or a style without its threshold) is not applied.
  config.usage_limits->critical_style.reset();
  config.usage_limits->warn_threshold.reset();
  // Critical now lacks a style and warn a threshold, so 90 falls back to the base green.
  EXPECT_EQ(render(UsageToken::sonnet, data, config), "\x1b[32msonnet 5%\x1b[0m");

  // Without a table nothing is styled.
  EXPECT_EQ(render(UsageToken::sonnet, data), "sonnet 5%");
}

}  // namespace
}  // namespace vexel
