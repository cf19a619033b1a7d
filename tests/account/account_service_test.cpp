#include "account/account_service.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "account/account_profile.hpp"
#include "account/network_budget.hpp"
#include "account/usage_cache.hpp"
#include "log.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "support/fixtures.hpp"
#include "support/https_server.hpp"
#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

TEST(HttpReasonPhrase, StandardAndUnknownCodes) {
  EXPECT_EQ(http_reason_phrase(200), "OK");
  EXPECT_EQ(http_reason_phrase(204), "No Content");
  EXPECT_EQ(http_reason_phrase(429), "Too Many Requests");
  EXPECT_EQ(http_reason_phrase(503), "Service Unavailable");
  EXPECT_EQ(http_reason_phrase(299), "<unknown status code>");
}

constexpr const char* k_token = "sk-ant-oat01-Zq7TOKENxYz";
constexpr const char* k_usage_body =
    R"({"five_hour":{"utilization":37.4,"resets_at":null},"seven_day":{"utilization":12.6},)"
    R"("seven_day_opus":{"utilization":5},"extra_usage":{"is_enabled":true,"utilization":4,)"
    R"("used_credits":150,"monthly_limit":2000}})";

// Renders through the binary against a local account service, with the
// transcript (and so every cache) inside the test's home directory.
class AccountServiceRender : public ::testing::Test {
 protected:
  test::HttpsServer m_server;
  test::TempDir m_dir;
  std::filesystem::path m_home = m_dir.path() / "home";
  std::string m_transcript = (m_home / ".claude/projects/p/t.jsonl").string();

  void SetUp() override {
    m_dir.write("home/.claude/.credentials.json",
                std::string(R"({"claudeAiOauth":{"accessToken":")") + k_token + R"(","refreshToken":"r"}})");
  }

  test::RunResult render(const std::string& lines, std::map<std::string, std::optional<std::string>> env = {}) {
    configure(lines);
    return render_session(m_transcript, std::move(env));
  }
  void configure(const std::string& lines) {
    m_dir.write("vexel.toml", "lines = [" + lines + "]\n[usage_limits]\nshow_per_model = true\n");
  }
  // A render of the session `transcript` with the configuration as it is.
  test::RunResult render_session(const std::string& transcript,
                                 std::map<std::string, std::optional<std::string>> env = {}) const {
    env.emplace("HOME", m_home.string());
    env.emplace("VEXEL_API_BASE_URL", m_server.base_url());
    env.emplace("SSL_CERT_FILE", m_server.cert_file().string());
    env.emplace("NO_COLOR", "1");
    env.emplace("LOCALAPPDATA", local_app_data());
    return test::run_vexel({.args = {"--config", (m_dir.path() / "vexel.toml").string()},
                            .stdin_text = R"({"transcript_path":)" + test::json_string(transcript) + "}",
                            .env = std::move(env)});
  }
  std::string session(int n) const { return (m_home / ".claude/projects/p/s").string() + std::to_string(n) + ".jsonl"; }
  // vexel's own cache folder under the test's home directory, as a render finds it.
  std::filesystem::path shared_folder() const {
    test::ScopedEnv home("HOME", m_home.string());
    test::ScopedEnv xdg("XDG_CACHE_HOME", std::nullopt);
    test::ScopedEnv local("LOCALAPPDATA", local_app_data());
    return *platform::vexel_cache_folder();
  }
  // Where Windows keeps vexel's own cache folder, under the test's home directory.
  std::string local_app_data() const { return (m_home / "AppData" / "Local").string(); }
};

constexpr const char* k_usage_line =
    "5h: 37% resets in ? | 7d: 13% resets in ? | opus 5% | 💤 extra: 4% ($1.50/$20.00)\n";

TEST_F(AccountServiceRender, ABaseAddressWithATrailingSlashNamesTheSamePaths) {
  m_server.respond("/api/oauth/profile", 200, R"({"organization":{"name":"Acme"}})");
  auto result = render(R"("$vexel.account")", {{"VEXEL_API_BASE_URL", m_server.base_url() + "/"}});
  EXPECT_EQ(result.out, "Acme\n") << result.err;
  ASSERT_EQ(m_server.requests().size(), 1u);
  EXPECT_EQ(m_server.requests()[0].path, "/api/oauth/profile");
}

TEST_F(AccountServiceRender, SeveralUsageTokensMakeOneRequest) {
  m_server.respond("/api/oauth/usage", 200, k_usage_body);
  m_server.respond("/api/oauth/profile", 200, R"({"organization":{"name":"Acme"}})");
  auto result = render(R"("$vexel.usage_limits.opus $vexel.usage_limits.extra_usage", "$vexel.usage_limits",)"
                       R"( "$vexel.account")");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "opus 5% 💤 extra: 4% ($1.50/$20.00)\n"
            "5h: 37% resets in ? | 7d: 13% resets in ? | opus 5% | 💤 extra: 4% ($1.50/$20.00)\n"
            "Acme\n");
  auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/api/oauth/usage");
  EXPECT_EQ(requests[1].path, "/api/oauth/profile");
}

TEST_F(AccountServiceRender, FreshCachesAnswerWithoutAnyChildProcess) {
  std::uint64_t now = platform::now_epoch_seconds();
  UsageLimitsData usage;
  usage.five_hour_pct = 37.4;
  usage.seven_day_pct = 12.6;
  write_usage_cache(m_transcript, usage, 3600, fingerprint_token(k_token), now);
  AccountProfile profile;
  profile.organization_name = "Acme";
  write_profile_cache(m_transcript, profile, 3600, fingerprint_token(k_token), now);
  // A curl that leaves a mark if anything ever starts it.
  auto curl = m_dir.write("bin/curl", "#!/bin/sh\ntouch \"$0.ran\"\nexit 7\n");
  std::filesystem::permissions(curl, std::filesystem::perms::owner_all);

  auto result =
      render(R"("$vexel.usage_limits $vexel.account")", {{"PATH", (m_dir.path() / "bin").string() + ":/usr/bin:/bin"}});
  EXPECT_EQ(result.out, "5h: 37% resets in ? | 7d: 13% resets in ? Acme\n");
  EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "bin/curl.ran"));
  EXPECT_TRUE(m_server.requests().empty());
}

// A hung service costs one render one wait in all: the profile fetch gets only
// what the usage fetch left of the network time, here nothing, so it is not
// even sent. Both start their cooldown and fall back to their stale entries.
TEST(AccountServiceBudget, AHungServiceCostsOneWaitForUsageAndProfile) {
  test::HttpsServer server;
  server.hang("/api/oauth/usage");
  server.hang("/api/oauth/profile");
  test::TempDir dir;
  dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  test::ScopedEnv home("CLAUDE_HOME", (dir.path() / "home").string());
  test::ScopedEnv base("VEXEL_API_BASE_URL", server.base_url());
  test::ScopedEnv ca("SSL_CERT_FILE", server.cert_file().string());
  const std::string transcript = (dir.path() / "proj/t.jsonl").string();
  constexpr std::uint64_t k_now = 1738332000;
  AccountProfile stale;
  stale.organization_name = "Acme";
  write_profile_cache(transcript, stale, 60, fingerprint_token("tok"), k_now - 600);

  // The usage fetch is taken to have waited the whole budget (the clock moves
  // on by it); the profile fetch then finds nothing left.
  const auto start = std::chrono::steady_clock::now();
  auto now = start;
  NetworkBudget budget(k_network_budget, [&] { return now; });
  UsageSources usage{[] { return k_now; },
                     [&](std::string token) {
                       auto data = fetch_usage_with_timeout(std::move(token), budget);
                       now = start + k_network_budget;
                       return data;
                     }};
  ProfileSources profile{[] { return k_now; },
                         [&](std::string token) { return fetch_profile_with_timeout(std::move(token), budget); }};
  Context context;
  context.transcript_path = transcript;
  log::Capture capture;
  EXPECT_EQ(compute_usage_limits(context, {}, usage), std::nullopt);
  EXPECT_EQ(compute_account_profile(context, {}, profile), stale);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/oauth/usage");
  auto warnings = capture.messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(warnings[0].starts_with("vexel.usage_limits: API fetch failed: network error: " +
                                      std::string(test::k_request_timed_out)))
      << warnings[0];
  EXPECT_EQ(warnings[1],
            "vexel.account: API fetch timed out after 2s (not started: an earlier fetch used up this render's network "
            "time)");
  EXPECT_EQ(test::read_text(dir.path() / "proj/vexel/t-usage-limits-fail"), std::to_string(k_now + 30));
  EXPECT_EQ(test::read_text(dir.path() / "proj/vexel/t-account-profile-fail"), std::to_string(k_now + 30));
}

// Everything a render leaves behind: its output, its diagnostics, every file under the home directory.
std::string everything_written(const test::RunResult& result, const std::filesystem::path& home) {
  std::string all = result.out + result.err;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (entry.is_regular_file() && entry.path().filename() != ".credentials.json")
      all += entry.path().string() + "\n" + test::read_text(entry.path());
  }
  return all;
}

TEST_F(AccountServiceRender, TheTokenIsNeverWrittenOrLogged) {
  const std::string lines = R"("$vexel.usage_limits $vexel.account")";
  struct Step {
    const char* name;
    const char* logged;  ///< shows the step took the path it names
    std::function<void()> arrange;
  };
  const Step steps[] = {
      {"success", "vexel::config",
       [&] {
         m_server.respond("/api/oauth/usage", 200, k_usage_body);
         m_server.respond("/api/oauth/profile", 200, R"({"account":{"display_name":"Jo"}})");
       }},
      {"401", "vexel.account: API fetch failed: API returned 401 Unauthorized",
       [&] {
         m_server.respond("/api/oauth/usage", 401, std::string(R"({"error":")") + k_token + "\"}");
         m_server.respond("/api/oauth/profile", 401, "");
       }},
      {"time-out", "vexel.usage_limits: API fetch ",
       [&] {
         m_server.hang("/api/oauth/usage");
         m_server.hang("/api/oauth/profile");
       }},
      {"malformed credentials", "credential may be malformed",
       [&] {
         m_dir.write("home/.claude/.credentials.json",
                     std::string(R"({"claudeAiOauth":{"accessToken":")") + k_token + "\"}} trailing");
       }},
  };
  for (const auto& step : steps) {
    step.arrange();
    // Expired caches and cooldowns, so every step really reaches the service or the credentials.
    std::filesystem::remove_all(m_home / ".claude/projects/p/vexel");
    std::filesystem::remove_all(shared_folder());
    auto result = render(lines, {{"VEXEL_LOG", "debug"}});
    EXPECT_EQ(result.status, 0) << step.name;
    EXPECT_NE(result.err.find(step.logged), std::string::npos) << step.name << "\n" << result.err;
    EXPECT_EQ(everything_written(result, m_home).find(k_token), std::string::npos) << step.name;
  }
  auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 6u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path.find(k_token), std::string::npos);
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + k_token);
    for (const auto& [name, value] : request.headers) {
      if (name != "Authorization") {
        EXPECT_EQ(value.find(k_token), std::string::npos) << name;
      }
    }
  }
}

// Sessions of one account rendering at the same moment: one request between
// them, and every one shows its answer.
TEST_F(AccountServiceRender, ConcurrentSessionsOfOneAccountMakeOneRequest) {
  m_server.respond("/api/oauth/usage", 200, k_usage_body, {.delay_ms = 500});
  configure(R"("$vexel.usage_limits")");
  std::vector<test::RunResult> results(4);
  std::vector<std::thread> renders;
  for (int i = 0; i < 4; ++i) renders.emplace_back([&, i] { results[i] = render_session(session(i)); });
  for (auto& render : renders) render.join();
  for (const auto& result : results) EXPECT_EQ(result.out, k_usage_line) << result.err;
  EXPECT_EQ(m_server.requests().size(), 1u);
  // Nothing of the exchange is left behind but the answer: no lock.
  EXPECT_FALSE(std::filesystem::exists(shared_folder() / ("usage-limits-" + fingerprint_token(k_token) + ".lock")));
}

// A 429 with Retry-After keeps every session of the account away for as long as asked.
TEST_F(AccountServiceRender, RetryAfterCoolsEverySessionDown) {
  m_server.respond("/api/oauth/usage", 429, "", {.headers = {{"Retry-After", "120"}}});
  configure(R"("$vexel.usage_limits")");
  std::uint64_t before = platform::now_epoch_seconds();
  auto first = render_session(session(1), {{"VEXEL_LOG", "warn"}});
  std::uint64_t after = platform::now_epoch_seconds();
  EXPECT_NE(first.err.find("vexel.usage_limits: API fetch failed: API returned 429 Too Many Requests"),
            std::string::npos)
      << first.err;
  auto marker =
      std::stoull(test::read_text(shared_folder() / ("usage-limits-" + fingerprint_token(k_token) + "-fail")));
  EXPECT_GE(marker, before + 120);
  EXPECT_LE(marker, after + 120);

  auto second = render_session(session(2), {{"VEXEL_LOG", "debug"}});
  EXPECT_NE(second.err.find("skipping OAuth (recent failure cooldown)"), std::string::npos) << second.err;
  EXPECT_EQ(m_server.requests().size(), 1u);
}

}  // namespace
}  // namespace vexel
