/*
 * Tests the usage client. parse_usage_response turns an endpoint body into UsageLimitsData or an
 * error text, parse_reset_timestamp turns a reset text into epoch seconds, and fetch_usage asks
 * the endpoint over HTTPS and reports each failure as prefixed text. FetchUsageTest runs a local
 * HTTPS server whose address and certificate reach the client through environment variables, so
 * requests, headers and TLS trust are checked for real. fetch_usage_with_timeout takes a
 * NetworkBudget and logs its failure instead of returning it.
 */
#include "account/usage_client.hpp"

#include <gtest/gtest.h>

#include "account/network_budget.hpp"
#include "log.hpp"
#include "support/https_server.hpp"
#include "support/os.hpp"
#include "support/scoped_env.hpp"

namespace vexel {
namespace {

// The reason is logged: a character the reader stopped inside is quoted whole.
TEST(ParseUsageResponse, ErrorsQuoteWholeCharacters) {
  // The reader stops at bytes that are not JSON, and the quoted text ends with all of that
  // character's bytes rather than cutting it.
  auto data = parse_usage_response("{\"five_hour\": \xE2\x82\xAC}");
  ASSERT_FALSE(data);
  EXPECT_TRUE(data.error().ends_with("last read: '\"five_hour\": \xE2\x82\xAC'")) << data.error();
  // Here the reader fails while looking for ':' after the key, and the message names what it
  // expected.
  auto key = parse_usage_response("{\"a\" \xC3\xA9: 1}");
  ASSERT_FALSE(key);
  EXPECT_TRUE(key.error().ends_with("last read: '\"a\" \xC3\xA9'; expected ':'")) << key.error();
}

TEST(ParseUsageResponse, ConvertsEveryPeriod) {
  // Each period maps utilization to its _pct field unchanged, even above 100, and keeps resets_at
  // text verbatim. A null resets_at or a null period leaves the field empty or absent, and keys
  // nobody reads, at top level or inside a period, are skipped whatever their type.
  auto data = parse_usage_response(R"({
    "five_hour": {"utilization": 37.5, "resets_at": "2025-01-31T16:00:00+00:00"},
    "seven_day": {"utilization": 12, "resets_at": null},
    "seven_day_opus": {"utilization": 71.25, "resets_at": "o"},
    "seven_day_sonnet": null,
    "seven_day_cowork": {"utilization": 0, "extra": [1]},
    "seven_day_oauth_apps": {"utilization": 140.5, "resets_at": "a"},
    "extra_usage": {"is_enabled": true, "monthly_limit": 2000, "used_credits": 150.5, "utilization": null},
    "unknown": {"utilization": "ignored"}
  })");
  ASSERT_TRUE(data) << data.error();
  UsageLimitsData expected;
  expected.five_hour_pct = 37.5;
  expected.seven_day_pct = 12;
  expected.five_hour_resets_at = "2025-01-31T16:00:00+00:00";
  expected.extra_usage_enabled = true;
  expected.extra_usage_monthly_limit = 2000;
  expected.extra_usage_used_credits = 150.5;
  expected.seven_day_opus_pct = 71.25;
  expected.seven_day_opus_resets_at = "o";
  expected.seven_day_cowork_pct = 0;
  expected.seven_day_oauth_apps_pct = 140.5;
  expected.seven_day_oauth_apps_resets_at = "a";
  EXPECT_EQ(*data, expected);
}

TEST(ParseUsageResponse, MissingAndNullMembersAreAbsent) {
  // An empty object, null periods and an empty extra_usage object all give the default
  // UsageLimitsData, and whitespace around the body is allowed.
  for (const char* body : {"{}", " {\"five_hour\":null,\"extra_usage\":null}\n", R"({"extra_usage":{}})"}) {
    auto data = parse_usage_response(body);
    ASSERT_TRUE(data) << body;
    UsageLimitsData expected;
    EXPECT_EQ(*data, expected) << body;
  }
  // A period with only utilization is valid, and its reset text stays empty.
  auto only_utilization = parse_usage_response(R"({"five_hour":{"utilization":12.5}})");
  ASSERT_TRUE(only_utilization);
  EXPECT_EQ(only_utilization->five_hour_pct, 12.5);
  EXPECT_EQ(only_utilization->five_hour_resets_at, "");
}

TEST(ParseUsageResponse, RejectsBodiesThatAreNotAResponse) {
  // A period needs a numeric utilization and a string-or-null resets_at, and extra_usage fields
  // need their own types. Any repeated key fails, as do a second value, a non-object body, a
  // leading byte-order mark and an empty body.
  const char* const bodies[] = {
      R"({"five_hour":{"resets_at":"2025-01-31T14:00:00Z"}})",
      R"({"seven_day_opus":{"utilization":null}})",
      R"({"five_hour":{"utilization":"12"}})",
      R"({"five_hour":[12]})",
      R"({"five_hour":{"utilization":1,"utilization":2}})",
      R"({"five_hour":{"utilization":1},"five_hour":{"utilization":2}})",
      R"({"extra_usage":{"is_enabled":1}})",
      R"({"extra_usage":{"monthly_limit":"10"}})",
      R"({"five_hour":{"utilization":1,"resets_at":5}})",
      R"({} {})",
      R"([])",
      "\xEF\xBB\xBF{}",
      "",
  };
  for (const char* body : bodies) EXPECT_FALSE(parse_usage_response(body)) << body;
}

TEST(ParseResetTimestamp, ReadsUtcTimestamps) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> epoch;
  };
  // Z, +00:00 or no zone all read as UTC, and fractional seconds are dropped. A field past its
  // range carries over: 25:61:61 is 39600 + 3660 + 61 s after 14:00:00. Other offsets, a space
  // separator, missing fields, bad digits, times before 1970 and years too large are rejected.
  const Case cases[] = {
      {"2025-01-31T14:00:00Z", 1738332000},
      {"2025-01-31T14:00:00+00:00", 1738332000},
      {"2025-01-31T14:00:00.999999+00:00", 1738332000},
      {"2025-01-31T14:00:00", 1738332000},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"1970-01-01T00:00:00Z", 0},
      {"+2025-+01-31T14:00:00:99Z", 1738332000},                        // signs allowed, further pieces ignored
      {"2025-01-31T25:61:61Z", 1738332000 + 11 * 3600 + 61 * 60 + 61},  // fields are not range-checked
      {"2025-01-31 14:00:00", std::nullopt},
      {"2025-01-31T14:00:00-05:00", std::nullopt},
      {"2025-01-31T14:00", std::nullopt},
      {"2025-01T14:00:00Z", std::nullopt},
      {"2025-01-31T14:00:0x", std::nullopt},
      {"2025-01-31T14:+-1:00", std::nullopt},
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"99999999999999999999-01-01T00:00:00Z", std::nullopt},
      {"9223372036854775807-01-01T00:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_reset_timestamp(c.text), c.epoch) << c.text;
}

// The endpoint over real HTTPS, trusted through SSL_CERT_FILE.
class FetchUsageTest : public ::testing::Test {
 protected:
  test::HttpsServer m_server;
  test::ScopedEnv m_base{"VEXEL_API_BASE_URL", m_server.base_url()};
  // SSL_CERT_FILE names the test server's certificate so TLS verification accepts it, and
  // VEXEL_API_BASE_URL sends requests to the local server.
  test::ScopedEnv m_ca{"SSL_CERT_FILE", m_server.cert_file().string()};
};

TEST_F(FetchUsageTest, SendsTheTwoHeadersAndConvertsTheBody) {
  // The endpoint path is appended to the base URL, and the token goes in a Bearer Authorization
  // header next to a fixed beta header.
  m_server.respond("/api/oauth/usage", 200, R"({"five_hour":{"utilization":12.5}})");
  auto data = fetch_usage("tok-secret");
  ASSERT_TRUE(data) << data.error();
  EXPECT_EQ(data->five_hour_pct, 12.5);
  auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/oauth/usage");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-secret");
  EXPECT_EQ(requests[0].header("anthropic-beta"), "oauth-2025-04-20");
}

TEST_F(FetchUsageTest, ErrorTexts) {
  struct Case {
    int status;
    const char* body;
    const char* prefix;
  };
  // Every status here other than 200 fails with its code and reason phrase, including 204 and the
  // unlisted 299, which gets an empty reason after the code. A 200 body that is not a usage
  // response fails as a format error, and a body with an invalid byte fails as a body read.
  const Case cases[] = {
      {401, "{}", "API returned 401 Unauthorized"},
      {500, "", "API returned 500 Internal Server Error"},
      {204, "", "API returned 204 No Content"},
      {299, "", "API returned 299 "},
      {200, "{\"five_hour\":", "unexpected response format: "},
      {200, R"({"five_hour":{"resets_at":"x"}})", "unexpected response format: "},
      {200, "{\"x\":\"\xff\"}", "failed to read response body: "},
  };
  for (const auto& c : cases) {
    m_server.respond("/api/oauth/usage", c.status, c.body);
    auto data = fetch_usage("tok");
    ASSERT_FALSE(data) << c.status;
    EXPECT_TRUE(data.error().starts_with(c.prefix)) << data.error();
  }
}

TEST_F(FetchUsageTest, OnlyHttpsAddressesAreAsked) {
  // A plain-http base URL ends as a network error.
  test::ScopedEnv base("VEXEL_API_BASE_URL", "http://127.0.0.1:1");
  auto data = fetch_usage("tok");
  ASSERT_FALSE(data);
  EXPECT_TRUE(data.error().starts_with("network error: ")) << data.error();
}

TEST_F(FetchUsageTest, AnUntrustedCertificateIsANetworkError) {
  // With both trust variables unset the local certificate is not trusted, and the failure text
  // names that cause after the network-error prefix.
  test::ScopedEnv ca("SSL_CERT_FILE", std::nullopt);
  test::ScopedEnv bundle("CURL_CA_BUNDLE", std::nullopt);
  m_server.respond("/api/oauth/usage", 200, "{}");
  auto data = fetch_usage("tok");
  ASSERT_FALSE(data);
  EXPECT_TRUE(data.error().starts_with("network error: " + std::string(test::k_untrusted_certificate))) << data.error();
}

TEST_F(FetchUsageTest, AServerThatNeverAnswersEndsWithinTheRequestLimit) {
  m_server.hang("/api/oauth/usage");
  log::Capture capture;
  NetworkBudget budget;
  // The budget-aware wrapper returns nullopt and logs exactly one warning that carries
  // fetch_usage's error text.
  auto data = fetch_usage_with_timeout("tok", budget);
  EXPECT_EQ(data, std::nullopt);
  // The request's own limit ends the call with a network error before the caller's deadline would.
  auto warnings = capture.messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("vexel.usage_limits: API fetch failed: network error: ", 0), 0u) << warnings[0];
}

}  // namespace
}  // namespace vexel
