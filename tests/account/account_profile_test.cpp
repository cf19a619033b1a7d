#include "account/account_profile.hpp"

#include <gtest/gtest.h>

#include "account/failure_cooldown.hpp"
#include "account/network_budget.hpp"
#include "log.hpp"
#include "support/https_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

constexpr std::uint64_t k_now = 1738332000;

TEST(ParseProfileResponse, ConvertsAccountAndOrganization) {
  struct Case {
    const char* body;
    AccountProfile expected;
  };
  const Case cases[] = {
      {"{}", {}},
      {R"({"account":{"email":"jo@x.io","display_name":"Jo","uuid":"u"},"organization":null})",
       {"Jo", "jo@x.io", std::nullopt, std::nullopt, std::nullopt}},
      {R"({"organization":{"name":"Acme","rate_limit_tier":"default_claude_max_20x","organization_type":"claude_max"}})",
       {std::nullopt, std::nullopt, "Acme", "default_claude_max_20x", "claude_max"}},
      {R"({"account":{"email":null},"organization":{"name":"Acme"}})",
       {std::nullopt, std::nullopt, "Acme", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto profile = parse_profile_response(c.body);
    ASSERT_TRUE(profile) << c.body << ": " << profile.error();
    EXPECT_EQ(*profile, c.expected) << c.body;
  }
  for (const char* body : {R"({"account":[]})", R"({"organization":{"name":5}})",
                           R"({"account":{"email":"a","email":"b"}})", "{} x", "[]"})
    EXPECT_FALSE(parse_profile_response(body)) << body;
}

TEST(ProfileCacheEnvelope, IsCompactAndOrdered) {
  AccountProfile profile{"Jo", std::nullopt, "Acme", "max", std::nullopt};
  EXPECT_EQ(profile_cache_envelope(profile, 1738418400, std::string("0123456789abcdef")),
            R"({"data":{"account_display_name":"Jo","account_email":null,"organization_name":"Acme",)"
            R"("organization_tier":"max","organization_type":null},"expires_at":1738418400,)"
            R"("token_fingerprint":"0123456789abcdef"})");
}

// get_account_profile's flow with a fixed clock and a counting stand-in for the endpoint.
class ProfileFlowTest : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  test::ScopedEnv m_claude_home{"CLAUDE_HOME", (m_dir.path() / "home").string()};
  std::string m_transcript = (m_dir.path() / "proj/t.jsonl").string();
  std::filesystem::path m_cache = m_dir.path() / "proj/vexel/t-account-profile";
  std::uint64_t m_clock = k_now;
  int m_fetches = 0;
  std::optional<AccountProfile> m_answer = AccountProfile{"Jo", "jo@x.io", "Acme", "max", "team"};
  ProfileSources m_sources{[this] { return m_clock; },
                           [this](std::string token) {
                             ++m_fetches;
                             EXPECT_EQ(token, "tok-1");
                             return m_answer;
                           }};
  Context m_context;
  VexelConfig m_config;

  void SetUp() override {
    m_dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok-1"}})");
    m_context.transcript_path = m_transcript;
  }
  std::optional<AccountProfile> compute() { return compute_account_profile(m_context, m_config, m_sources); }
};

TEST_F(ProfileFlowTest, FetchesOncePerTtl) {
  EXPECT_EQ(compute(), m_answer);
  EXPECT_EQ(test::read_text(m_cache), profile_cache_envelope(*m_answer, k_now + 86400, fingerprint_token("tok-1")));
  AccountProfile first = *m_answer;
  m_answer->organization_name = "Other";
  m_clock = k_now + 86399;
  EXPECT_EQ(compute(), first);
  EXPECT_EQ(m_fetches, 1);
  m_clock = k_now + 86400;
  EXPECT_EQ(compute(), m_answer);
  EXPECT_EQ(m_fetches, 2);

  m_config.account.emplace().ttl = 0;
  m_clock = k_now + 2 * 86400;
  compute();
  compute();
  EXPECT_EQ(m_fetches, 4);
}

TEST_F(ProfileFlowTest, AFailedFetchFallsBackOnlyToTheSameLogin) {
  AccountProfile old{"Old", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  write_profile_cache(m_transcript, old, 60, fingerprint_token("tok-1"), k_now - 61);
  m_answer.reset();
  EXPECT_EQ(compute(), old);
  EXPECT_EQ(m_fetches, 1);
  EXPECT_EQ(compute(), old);  // from the stale entry, in the cooldown
  EXPECT_EQ(m_fetches, 1);

  m_clock = k_now + 30;
  write_profile_cache(m_transcript, old, 600, fingerprint_token("another login"), k_now);
  EXPECT_EQ(compute(), std::nullopt);
  EXPECT_EQ(m_fetches, 2);
  EXPECT_EQ(compute(), std::nullopt);  // another login's entry is no fallback in the cooldown either
  EXPECT_EQ(m_fetches, 2);
}

// A failed fetch leaves the endpoint alone for 30 seconds, as for usage: a
// hung service would otherwise cost every refresh a wait.
TEST_F(ProfileFlowTest, AFailedFetchStartsAThirtySecondCooldown) {
  AccountProfile old{"Old", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  write_profile_cache(m_transcript, old, 60, fingerprint_token("tok-1"), k_now - 600);
  m_answer.reset();
  log::Capture capture;
  EXPECT_EQ(compute(), old);
  EXPECT_EQ(m_fetches, 1);
  auto marker = m_dir.path() / "proj/vexel/t-account-profile-fail";
  EXPECT_EQ(test::read_text(marker), std::to_string(k_now + 30));

  m_clock = k_now + 29;
  EXPECT_EQ(compute(), old);
  EXPECT_EQ(m_fetches, 1);
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.account: skipping OAuth (recent failure cooldown)"});
  EXPECT_EQ(capture.events().back().target, "vexel::modules::account");

  m_clock = k_now + 30;
  m_answer = AccountProfile{"New", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(compute(), m_answer);
  EXPECT_EQ(m_fetches, 2);
  // A fresh entry answers whatever the marker says; a damaged marker is no cooldown.
  m_answer.reset();
  FailureCooldown(m_transcript, "-account-profile-fail").start(k_now + 30);
  EXPECT_EQ(compute()->account_display_name, "New");
  m_clock = k_now + 86400 + 30;
  m_dir.write("proj/vexel/t-account-profile-fail", "soon");
  EXPECT_EQ(compute()->account_display_name, "New");
  EXPECT_EQ(m_fetches, 3);
}

TEST_F(ProfileFlowTest, NothingIsAskedWithoutATranscriptOrWhenDisabled) {
  log::Capture capture;
  m_context.transcript_path.reset();
  EXPECT_EQ(compute(), std::nullopt);
  m_context.transcript_path = m_transcript;
  m_config.account.emplace().disabled = true;
  std::filesystem::remove(m_dir.path() / "home/.claude/.credentials.json");
  EXPECT_EQ(compute(), std::nullopt);
  EXPECT_EQ(m_fetches, 0);
  EXPECT_TRUE(capture.events().empty());

  m_config.account->disabled = false;
  EXPECT_EQ(compute(), std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::account");
  EXPECT_TRUE(capture.events()[0].message.starts_with(
      "vexel.account: credential retrieval failed: Claude Code credentials not found at "));
}

TEST_F(ProfileFlowTest, DamagedCacheFilesReadAsNoCache) {
  const char* const contents[] = {
      R"({"data":{},"expires_at":-1})",
      R"({"data":{"organization_name":7},"expires_at":9999999999})",
      R"({"data":null,"expires_at":9999999999})",
      R"({"expires_at":9999999999})",
      R"({"data":{},"expires_at":9999999999,"token_fingerprint":5})",
      R"({"data":{},"expires_at":9999999999} x)",
  };
  for (const char* content : contents) {
    m_dir.write("proj/vexel/t-account-profile", content);
    EXPECT_EQ(read_profile_cache(m_transcript, AllowStale::yes, std::nullopt, k_now), std::nullopt) << content;
  }
  m_dir.write("proj/vexel/t-account-profile",
              R"({"expires_at":9999999999,"extra":[],"data":{"organization_name":"A","x":1}})");
  AccountProfile expected;
  expected.organization_name = "A";
  EXPECT_EQ(read_profile_cache(m_transcript, AllowStale::no, std::nullopt, k_now), expected);
  EXPECT_EQ(read_profile_cache(m_transcript, AllowStale::no, "fp", k_now), std::nullopt);
}

TEST(FetchProfile, AsksTheProfileEndpoint) {
  test::HttpsServer server;
  test::ScopedEnv base("VEXEL_API_BASE_URL", server.base_url());
  test::ScopedEnv ca("SSL_CERT_FILE", server.cert_file().string());
  server.respond("/api/oauth/profile", 200, R"({"organization":{"name":"Acme"}})");
  auto profile = fetch_profile("tok");
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->organization_name, "Acme");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer tok");

  server.respond("/api/oauth/profile", 403, "");
  log::Capture capture;
  NetworkBudget budget;
  EXPECT_EQ(fetch_profile_with_timeout("tok", budget), std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules");
  EXPECT_EQ(capture.events()[0].message, "vexel.account: API fetch failed: API returned 403 Forbidden");
}

}  // namespace
}  // namespace vexel
