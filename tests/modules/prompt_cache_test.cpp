/*
 * Tests the prompt-cache module, which shows whether the session's cache is warm and how long
 * until its expires_at time. countdown_text turns whole seconds into seconds, minutes-seconds or
 * hours-minutes text, and render_prompt_cache_at takes the current time as an argument so
 * countdowns are deterministic. Remaining time rounds down, and under one second the cache is
 * shown cold with an empty remainder. Thresholds restyle the countdown, and a cold cache may have
 * its own symbol and style.
 */
#include "modules/prompt_cache.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;
using test::config;
using test::session;

// Expiry in Unix seconds, matching the expires_at in k_warm.
constexpr std::uint64_t k_expiry = 1765000000;

system_clock::time_point before_expiry(milliseconds left) { return system_clock::time_point(seconds(k_expiry)) - left; }

const Context k_warm = session(R"({"prompt_cache": {"warm": true, "ttl": "5m", "expires_at": 1765000000}})");

TEST(CountdownText, SecondsMinutesAndHours) {
  // Under an hour the form is minutes and two-digit seconds; from an hour on, seconds are dropped,
  // so 3779 is 1h02m, not rounded up.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0s"},        {58, "58s"},     {59, "59s"},     {60, "1m00s"},   {252, "4m12s"},
      {3599, "59m59s"}, {3600, "1h00m"}, {3720, "1h02m"}, {3779, "1h02m"}, {90061, "25h01m"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(countdown_text(seconds), text) << seconds;
}

TEST(PromptCacheModule, CountsDownRoundingDownAndEmptiesOnceExpired) {
  VexelConfig remaining = config("[vexel.prompt_cache]\nformat = '[{remaining}]'");
  // Milliseconds left are truncated: 252999 ms is 252 s, shown 4m12s, while 999 ms is 0 s, which
  // counts as expired and leaves {remaining} empty.
  const std::pair<milliseconds, std::string_view> cases[] = {
      {milliseconds(252'999), "[4m12s]"}, {milliseconds(58'001), "[58s]"}, {milliseconds(3'720'500), "[1h02m]"},
      {milliseconds(1'000), "[1s]"},      {milliseconds(999), "[]"},       {milliseconds(0), "[]"},
      {milliseconds(-5'000), "[]"},
  };
  for (const auto& [left, text] : cases)
    EXPECT_EQ(render_prompt_cache_at(k_warm, remaining, before_expiry(left)), text) << left.count();
}

TEST(PromptCacheModule, StateTtlAndDefaultText) {
  VexelConfig all = config("[vexel.prompt_cache]\nformat = '{state}/{ttl}/{remaining}'");
  const auto now = before_expiry(seconds(58));
  EXPECT_EQ(render_prompt_cache_at(k_warm, {}, now), "warm 58s");
  EXPECT_EQ(render_prompt_cache_at(k_warm, all, now), "warm/5m/58s");
  EXPECT_EQ(render_prompt_cache_at(k_warm, all, before_expiry(seconds(-1))), "cold/5m/") << "expired";
  // warm false wins over expires_at; with warm missing, an expires_at alone is treated as warm,
  // and with expires_at missing the state shows without a countdown.
  EXPECT_EQ(render_prompt_cache_at(session(R"({"prompt_cache": {"warm": false, "expires_at": 1765000000}})"), {}, now),
            "cold");
  EXPECT_EQ(render_prompt_cache_at(session(R"({"prompt_cache": {"warm": true}})"), {}, now), "warm");
  EXPECT_EQ(render_prompt_cache_at(session(R"({"prompt_cache": {"expires_at": 1765000000}})"), {}, now), "warm 58s");
  EXPECT_EQ(render_prompt_cache_at(k_warm, config("[vexel.prompt_cache]\ndisabled = true"), now), std::nullopt);
  // With neither warm nor expires_at, the cache counts as absent even when other fields are
  // present.
  for (const char* absent : {R"({})", R"({"prompt_cache": {"ttl": "5m", "hit_ratio": 0.9}})"}) {
    log::Capture capture;
    EXPECT_EQ(render_prompt_cache_at(session(absent), {}, now), std::nullopt) << absent;
    EXPECT_EQ(capture.messages(log::Level::debug).back(), "vexel.prompt_cache: prompt_cache absent from context");
  }
}

TEST(PromptCacheModule, ThresholdsStyleTheTimeLeftAndAColdCacheHasItsOwnSymbol) {
  VexelConfig styled = config(R"(
[vexel.prompt_cache]
format = "{remaining}"
symbol = "W "
cold_symbol = "C "
style = "green"
warn_threshold = 120
warn_style = "yellow"
critical_threshold = 30
critical_style = "red"
)");
  // Thresholds are inclusive: at 120 seconds the warn style applies, at 30 the critical style, and
  // above 120 the base style.
  const std::pair<int, std::string_view> cases[] = {
      {121, "\x1b[32mW 2m01s\x1b[0m"}, {120, "\x1b[33mW 2m00s\x1b[0m"}, {31, "\x1b[33mW 31s\x1b[0m"},
      {30, "\x1b[31mW 30s\x1b[0m"},    {1, "\x1b[31mW 1s\x1b[0m"},
  };
  for (const auto& [left, text] : cases)
    EXPECT_EQ(render_prompt_cache_at(k_warm, styled, before_expiry(seconds(left))), text) << left;

  VexelConfig cold = config(R"(
[vexel.prompt_cache]
symbol = "W "
cold_symbol = "C "
style = "green"
cold_style = "dimmed"
critical_threshold = 30
critical_style = "red"
)");
  // At zero seconds the cache is cold, so cold_symbol and cold_style win over critical_style;
  // dimmed is code 2.
  EXPECT_EQ(render_prompt_cache_at(k_warm, cold, before_expiry(seconds(0))), "\x1b[2mC cold\x1b[0m");
  EXPECT_EQ(
      render_prompt_cache_at(session(R"({"prompt_cache": {"warm": false}})"),
                             config("[vexel.prompt_cache]\nsymbol = 'W '\nstyle = 'green'"), before_expiry(seconds(0))),
      "\x1b[32mW cold\x1b[0m")
      << "without cold keys the usual ones serve";
}

}  // namespace
}  // namespace vexel
