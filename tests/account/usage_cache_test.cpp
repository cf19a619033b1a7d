/*
 * Tests the per-transcript usage cache and the flow that fills it. usage_cache_envelope turns
 * UsageLimitsData, an expiry time and an optional token fingerprint into compact JSON with a fixed
 * key order. write_usage_cache stores that text beside the transcript. read_usage_cache returns it
 * only while it is fresh, or when stale reads are allowed, and, when a fingerprint is given, only
 * if that fingerprint matches. compute_usage_limits is driven through UsageSources, with an
 * injected clock and a counting fetch. It combines this cache with the credentials token, the
 * endpoint, a failure-cooldown marker file and the rate limits in the session Context.
 */
#include "account/usage_cache.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

constexpr std::uint64_t k_now = 1738332000;  // 2025-01-31T14:00:00Z
// Largest std::uint64_t. The envelope writes it as the reset time of a window whose reset text is
// empty or unknown, and as a ttl it gives an entry that never expires.
constexpr std::uint64_t k_never = 18446744073709551615u;

// The envelope has a fixed key order and no spaces. Every data field appears, with unset values
// and infinity written as null and whole numbers written with .0. Then come expires_at, the two
// reset times in epoch seconds, and the fingerprint.
TEST(UsageCacheEnvelope, IsCompactAndOrdered) {
  UsageLimitsData data;
  data.five_hour_pct = 37.4;
  data.seven_day_pct = 12;
  data.five_hour_resets_at = "2025-01-31T16:05:00Z";
  data.seven_day_resets_at = "";
  data.extra_usage_enabled = false;
  data.extra_usage_utilization = std::numeric_limits<double>::infinity();
  data.seven_day_opus_pct = 0.1;
  data.seven_day_sonnet_resets_at = "x";
  // Worked: 16:05Z is 7500 s after the 14:00Z of k_now, so the top-level five_hour_resets_at is
  // 1738332000 + 7500 = 1738339500. The empty seven-day text becomes k_never, and the data's own
  // *_epoch fields stay null because they were never set.
  EXPECT_EQ(
      usage_cache_envelope(data, 1738332060, std::string("0123456789abcdef")),
      R"({"data":{"five_hour_pct":37.4,"seven_day_pct":12.0,"five_hour_resets_at":"2025-01-31T16:05:00Z",)"
      R"("seven_day_resets_at":"","five_hour_resets_at_epoch":null,"seven_day_resets_at_epoch":null,)"
      R"("extra_usage_enabled":false,"extra_usage_monthly_limit":null,"extra_usage_used_credits":null,)"
      R"("extra_usage_utilization":null,"seven_day_opus_pct":0.1,"seven_day_opus_resets_at":null,)"
      R"("seven_day_sonnet_pct":null,"seven_day_sonnet_resets_at":"x","seven_day_cowork_pct":null,)"
      R"("seven_day_cowork_resets_at":null,"seven_day_oauth_apps_pct":null,"seven_day_oauth_apps_resets_at":null},)"
      R"("expires_at":1738332060,"five_hour_resets_at":1738339500,"seven_day_resets_at":18446744073709551615,)"
      R"("token_fingerprint":"0123456789abcdef"})");

  // A reset text at the epoch itself counts as unknown too; no fingerprint is null.
  data.five_hour_resets_at = "1970-01-01T00:00:00Z";
  // The envelope takes expires_at as given, here 5, and has no clock of its own.
  std::string text = usage_cache_envelope(data, 5, std::nullopt);
  EXPECT_NE(text.find(R"("five_hour_resets_at":18446744073709551615,)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"("token_fingerprint":null})"));
}

// A session transcript in a project folder, and a cache beside it.
class UsageCacheTest : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  // The cache and failure-marker files sit in a vexel folder beside the transcript and are named
  // after it, as these paths show for proj/t.jsonl.
  std::string m_transcript = (m_dir.path() / "proj/t.jsonl").string();
  std::filesystem::path m_cache = m_dir.path() / "proj/vexel/t-usage-limits";
  std::filesystem::path m_marker = m_dir.path() / "proj/vexel/t-usage-limits-fail";

  // The five-hour window resets 7200 s after k_now and the seven-day window 259200 s after it, so
  // in these tests only the five-hour reset can cut a ttl short.
  static UsageLimitsData data(double five_hour_pct) {
    UsageLimitsData d;
    d.five_hour_pct = five_hour_pct;
    d.five_hour_resets_at = "2025-01-31T16:00:00Z";  // k_now + 7200
    d.seven_day_resets_at = "2025-02-03T14:00:00Z";
    return d;
  }
};

TEST_F(UsageCacheTest, WrittenDataReadsBackUntilTheTtlOrAResetPasses) {
  UsageLimitsData full = data(37.4);
  full.extra_usage_enabled = true;
  full.extra_usage_used_credits = 150;
  full.seven_day_cowork_pct = 3;
  full.seven_day_cowork_resets_at = "r";
  full.five_hour_resets_at_epoch = 7;
  // Expiry is the earlier of k_now + ttl and each reset epoch taken from the reset texts. The
  // data's own five_hour_resets_at_epoch of 7 is stored as data and does not end the entry, as the
  // reads at +7199 below show.
  write_usage_cache(m_transcript, full, 60, "fp", k_now);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_now), full);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, std::nullopt, k_now + 59), full);
  // The boundary is exclusive: the entry is fresh at k_now + 59 and stale at exactly k_now + 60. A
  // nullopt fingerprint on read accepts any stored fingerprint.
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_now + 60), std::nullopt);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::yes, "fp", k_now + 60), full);
  // A fingerprint mismatch rejects the entry even when stale reads are allowed, so one login's
  // data never stands in for another's.
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "other", k_now), std::nullopt);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::yes, "other", k_now), std::nullopt);

  // A window that resets before the ttl ends the entry early.
  write_usage_cache(m_transcript, full, 86400, "fp", k_now);
  // Worked: min(k_now + 86400, k_now + 7200, k_now + 259200) = k_now + 7200, so the entry is fresh
  // at +7199 and gone at +7200.
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_now + 7199), full);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_now + 7200), std::nullopt);

  // A ttl of 0 is stale at once; a huge one never expires.
  write_usage_cache(m_transcript, data(1), 0, "fp", k_now);
  // A ttl of 0 gives expires_at == k_now, which is already stale under the exclusive boundary.
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_now), std::nullopt);
  UsageLimitsData no_resets;
  // k_now + k_never exceeds the std::uint64_t range, yet the entry still reads at k_never - 1, so
  // the sum does not wrap to a past time. With empty reset texts nothing shortens it.
  write_usage_cache(m_transcript, no_resets, k_never, "fp", k_now);
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, "fp", k_never - 1), no_resets);
}

TEST_F(UsageCacheTest, DamagedOrForeignFilesReadAsNoCache) {
  const std::string valid_data =
      R"({"five_hour_pct":1,"seven_day_pct":2,"five_hour_resets_at":"","seven_day_resets_at":""})";
  auto envelope = [&](const std::string& data, const std::string& rest) { return R"({"data":)" + data + rest + "}"; };
  // All three top-level times lie far beyond k_now, so freshness never decides a case; only the
  // shape of the file does.
  const std::string times =
      R"(,"expires_at":9999999999,"five_hour_resets_at":9999999999,"seven_day_resets_at":9999999999)";
  struct Case {
    std::string content;
    bool readable;
  };
  // Accepted: surrounding whitespace, any key order, unknown keys and a null fingerprint.
  // Rejected: trailing text, a repeated key, a missing required data or time member, a null
  // percentage, a wrongly typed optional field or fingerprint, a negative time, an empty file and
  // a non-object.
  const Case cases[] = {
      {envelope(valid_data, times), true},
      {"\n " + envelope(valid_data, times) + "\n", true},
      {envelope(R"({"seven_day_pct":2,"five_hour_pct":1,"x":[],"seven_day_resets_at":"","five_hour_resets_at":""})",
                times + R"(,"token_fingerprint":null,"later":1)"),
       true},
      {envelope(valid_data, times) + "x", false},
      {envelope(valid_data, times + R"(,"expires_at":9999999999)"), false},
      {envelope(R"({"five_hour_pct":1,"seven_day_pct":2,"five_hour_resets_at":""})", times), false},
      {envelope(R"({"five_hour_pct":null,"seven_day_pct":2,"five_hour_resets_at":"","seven_day_resets_at":""})", times),
       false},
      {envelope(R"({"five_hour_pct":1,"seven_day_pct":2,"five_hour_resets_at":"","seven_day_resets_at":"",)"
                R"("seven_day_opus_pct":"7"})",
                times),
       false},
      {envelope(valid_data, R"(,"expires_at":-1,"five_hour_resets_at":9999999999,"seven_day_resets_at":9999999999)"),
       false},
      {envelope(valid_data, R"(,"expires_at":9999999999,"five_hour_resets_at":9999999999)"), false},
      {envelope(valid_data, times + R"(,"token_fingerprint":7)"), false},
      {"", false},
      {"[]", false},
  };
  for (const auto& c : cases) {
    // Needed only before the first write; each write then replaces the previous case's content.
    std::filesystem::create_directories(m_cache.parent_path());
    m_dir.write(m_cache.lexically_relative(m_dir.path()), c.content);
    EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, std::nullopt, k_now).has_value(), c.readable) << c.content;
  }
  // An empty transcript path gives no cache at all, even with stale reads allowed.
  EXPECT_EQ(read_usage_cache("", AllowStale::yes, std::nullopt, k_now), std::nullopt);
}

// get_usage_limits' flow with a fixed clock and a counting stand-in for the endpoint.
class UsageFlowTest : public UsageCacheTest {
 protected:
  test::TempDir m_home;
  // Points the credentials lookup at a temporary home, so the file SetUp writes supplies the token
  // tok-1.
  test::ScopedEnv m_claude_home{"CLAUDE_HOME", m_home.path().string()};
  std::uint64_t m_clock = k_now;
  int m_fetches = 0;
  std::optional<UsageLimitsData> m_answer = data(50);
  // The clock returns m_clock. The fetch counts its calls, checks the token it was given and
  // returns m_answer, where nullopt plays a failed request.
  UsageSources m_sources{[this] { return m_clock; },
                         [this](std::string token) {
                           ++m_fetches;
                           EXPECT_EQ(token, "tok-1");
                           return m_answer;
                         }};
  Context m_context;
  VexelConfig m_config;

  void SetUp() override {
    m_home.write(".claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok-1"}})");
    m_context.transcript_path = m_transcript;
  }
  std::optional<UsageLimitsData> compute() { return compute_usage_limits(m_context, m_config, m_sources); }
};

TEST_F(UsageFlowTest, FetchesOncePerTtlAndCachesWithTheFingerprint) {
  // The default ttl is 60 s, so the written envelope expires at k_now + 60 and carries the
  // fingerprint of tok-1.
  EXPECT_EQ(compute(), data(50));
  EXPECT_EQ(m_fetches, 1);
  EXPECT_EQ(test::read_text(m_cache), usage_cache_envelope(data(50), k_now + 60, fingerprint_token("tok-1")));

  m_clock = k_now + 59;
  m_answer = data(60);
  // Still fresh at +59, so the cached 50 wins over the endpoint's new 60 and no request is made.
  EXPECT_EQ(compute(), data(50));
  EXPECT_EQ(m_fetches, 1);

  m_clock = k_now + 60;
  EXPECT_EQ(compute(), data(60));
  EXPECT_EQ(m_fetches, 2);

  // With a ttl of 0 every render asks again.
  m_config.usage_limits.emplace().ttl = 0;
  m_clock = k_now + 120;
  EXPECT_EQ(compute(), data(60));
  EXPECT_EQ(compute(), data(60));
  EXPECT_EQ(m_fetches, 4);
}

TEST_F(UsageFlowTest, AFailedFetchFallsBackToStaleDataOfTheSameLoginAndCoolsDown) {
  // Written 600 s ago with ttl 60, so it has been expired since k_now - 540 but is still usable as
  // a same-login fallback.
  write_usage_cache(m_transcript, data(10), 60, fingerprint_token("tok-1"), k_now - 600);
  m_answer.reset();
  log::Capture capture;
  EXPECT_EQ(compute(), data(10));
  EXPECT_EQ(m_fetches, 1);
  // The failure writes a marker holding the end of a 30-second cooldown as decimal text.
  EXPECT_EQ(test::read_text(m_marker), std::to_string(k_now + 30));

  m_clock = k_now + 29;
  // Inside the cooldown no request is made and the stale entry is served. At k_now + 30 the
  // cooldown is over, so the next call fetches.
  EXPECT_EQ(compute(), data(10));
  EXPECT_EQ(m_fetches, 1);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.usage_limits: skipping OAuth (recent failure cooldown)"});

  m_clock = k_now + 30;
  m_answer = data(20);
  EXPECT_EQ(compute(), data(20));
  EXPECT_EQ(m_fetches, 2);
}

TEST_F(UsageFlowTest, AnotherLoginsCacheIsNeitherFreshNorAFallback) {
  // The entry is fresh by time, since it expires at k_now + 600. Its fingerprint differs, though,
  // so it is refetched, and when that fetch fails it is not used as a fallback either.
  write_usage_cache(m_transcript, data(10), 600, fingerprint_token("someone else"), k_now);
  m_answer.reset();
  EXPECT_EQ(compute(), std::nullopt);
  EXPECT_EQ(m_fetches, 1);
}

TEST_F(UsageFlowTest, WithoutATokenAnyCachedEntryIsUsedAndTheCooldownStarts) {
  std::filesystem::remove(m_home.path() / ".claude/.credentials.json");
  // With no token there is no fingerprint to compare, so another login's expired entry is
  // returned. The credential failure also starts the cooldown, which the same call then reports in
  // its debug log.
  write_usage_cache(m_transcript, data(10), 60, fingerprint_token("someone else"), k_now - 600);
  log::Capture capture;
  EXPECT_EQ(compute(), data(10));
  EXPECT_EQ(m_fetches, 0);
  EXPECT_EQ(test::read_text(m_marker), std::to_string(k_now + 30));
  auto warnings = capture.messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with(
      "vexel.usage_limits: credential retrieval failed: Claude Code credentials not found at "));
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.usage_limits: skipping OAuth (recent failure cooldown)"});
}

TEST_F(UsageFlowTest, NoTranscriptMeansNoFilesAndNoRequest) {
  m_context.transcript_path.reset();
  EXPECT_EQ(compute(), std::nullopt);
  // Without a transcript the result comes only from the stdin rate_limits. The seven-day period's
  // missing reset leaves its epoch unset.
  m_context.rate_limits = RateLimits{RateLimitPeriod{12.5, 100}, RateLimitPeriod{7.0, std::nullopt}};
  UsageLimitsData expected;
  expected.five_hour_pct = 12.5;
  expected.seven_day_pct = 7;
  expected.five_hour_resets_at_epoch = 100;
  EXPECT_EQ(compute(), expected);
  EXPECT_EQ(m_fetches, 0);
  // Not even the vexel folder beside the transcript location is created.
  EXPECT_FALSE(std::filesystem::exists(m_cache.parent_path()));
}

TEST_F(UsageFlowTest, DisabledReadsNothing) {
  m_config.usage_limits.emplace().disabled = true;
  m_context.rate_limits = RateLimits{RateLimitPeriod{12.5, 100}, RateLimitPeriod{}};
  std::filesystem::remove(m_home.path() / ".claude/.credentials.json");
  log::Capture capture;
  // Disabled wins over available rate limits: nothing is returned, read or fetched, and nothing is
  // logged.
  EXPECT_EQ(compute(), std::nullopt);
  EXPECT_TRUE(capture.events().empty());  // not even the credential warning
  EXPECT_EQ(m_fetches, 0);
}

TEST_F(UsageFlowTest, SessionWindowsReplaceTheEndpointsMainWindows) {
  UsageLimitsData endpoint = data(50);
  endpoint.seven_day_pct = 40;
  endpoint.seven_day_opus_pct = 9;
  m_answer = endpoint;
  // stdin gives a five-hour reset but no percentage, and no seven-day period at all.
  m_context.rate_limits = RateLimits{RateLimitPeriod{std::nullopt, 1738339999}, std::nullopt};
  log::Capture capture;
  auto result = compute();
  ASSERT_TRUE(result);
  UsageLimitsData expected = endpoint;
  // Merge, traced: stdin's periods replace the endpoint's five-hour and seven-day figures, and a
  // missing percentage or period becomes 0. The five-hour reset epoch comes from stdin, while
  // other endpoint fields such as opus 9 stay.
  expected.five_hour_pct = 0;
  expected.seven_day_pct = 0;  // a missing period is a placeholder, not the endpoint's figure
  expected.five_hour_resets_at_epoch = 1738339999;
  EXPECT_EQ(*result, expected);
  EXPECT_EQ(capture.messages(log::Level::warn),
            std::vector<std::string>{"rate_limits.seven_day absent from stdin; rendering with placeholder values"});
  EXPECT_EQ(capture.events().at(0).target, "vexel::modules::usage_limits");
  // The cache holds the endpoint's own data.
  EXPECT_EQ(read_usage_cache(m_transcript, AllowStale::no, std::nullopt, k_now), endpoint);
}

}  // namespace
}  // namespace vexel
