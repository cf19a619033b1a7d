#include "account/shared_account_cache.hpp"

#include <gtest/gtest.h>

#include "account/network_budget.hpp"
#include "account/usage_cache.hpp"
#include "log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t k_now = 1738332000;  // 2025-01-31T14:00:00Z

UsageLimitsData data(double five_hour_pct) {
  UsageLimitsData usage;
  usage.five_hour_pct = five_hour_pct;
  return usage;
}

// Sessions of one account sharing vexel's cache folder. One fake clock drives
// the wall clock and the render's network budget; a pause moves it and lets
// "another process" act.
class SharedUsageTest : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  test::ScopedEnv m_claude_home{"CLAUDE_HOME", (m_dir.path() / "home").string()};
  std::filesystem::path m_shared = m_dir.path() / "cache/vexel";
  SharedAccountFiles m_files = shared_account_files(m_shared, "usage-limits", fingerprint_token("tok-1"));
  milliseconds m_elapsed{0};
  std::unique_ptr<NetworkBudget> m_budget = new_budget();
  int m_fetches = 0;
  Fetched<UsageLimitsData> m_reply = std::optional(data(50));
  std::function<void()> m_during_pause;
  UsageSources m_sources{[this] { return now_ms() / 1000; },
                         [this](std::string token) {
                           ++m_fetches;
                           EXPECT_EQ(token, "tok-1");
                           return m_reply;
                         },
                         m_shared,
                         {m_budget.get(), [this] { return now_ms(); },
                          [this](milliseconds pause) {
                            m_elapsed += pause;
                            if (m_during_pause) m_during_pause();
                          }}};
  VexelConfig m_config;

  void SetUp() override { m_dir.write("home/.claude/.credentials.json", credentials("tok-1")); }

  static std::string credentials(const std::string& token) {
    return R"({"claudeAiOauth":{"accessToken":")" + token + "\"}}";
  }
  std::unique_ptr<NetworkBudget> new_budget() {
    auto start = m_elapsed;
    return std::make_unique<NetworkBudget>(
        k_network_budget, [this, start] { return std::chrono::steady_clock::time_point(m_elapsed - start); });
  }
  std::uint64_t now_ms() const { return k_now * 1000 + static_cast<std::uint64_t>(m_elapsed.count()); }
  std::string transcript(const std::string& session) const {
    return (m_dir.path() / "proj" / (session + ".jsonl")).string();
  }
  std::filesystem::path session_cache(const std::string& session) const {
    return m_dir.path() / "proj/vexel" / (session + "-usage-limits");
  }
  // One render of `session`, with a budget of its own as every process has.
  std::optional<UsageLimitsData> render(const std::string& session) {
    *m_budget = *new_budget();
    Context context;
    context.transcript_path = transcript(session);
    return compute_usage_limits(context, m_config, m_sources);
  }
  void lock_held_until(std::uint64_t deadline_ms) {
    m_dir.write(m_files.lock.lexically_relative(m_dir.path()), std::to_string(deadline_ms) + " 0123456789abcdef");
  }
};

TEST_F(SharedUsageTest, AnAnswerOneSessionFetchedServesTheOthersWhileFresh) {
  EXPECT_EQ(render("a"), data(50));
  EXPECT_EQ(render("b"), data(50));
  EXPECT_EQ(m_fetches, 1);
  // Copied whole, its expiry with it: b's entry dies when a's does.
  EXPECT_EQ(test::read_text(session_cache("b")), test::read_text(m_files.cache));
  EXPECT_EQ(test::read_text(session_cache("a")), test::read_text(m_files.cache));
  EXPECT_FALSE(std::filesystem::exists(m_files.lock));

  m_elapsed = std::chrono::seconds(60);
  m_reply = std::optional(data(60));
  EXPECT_EQ(render("c"), data(60));
  EXPECT_EQ(m_fetches, 2);

  // Another login of the same user has answers of its own.
  m_dir.write("home/.claude/.credentials.json", credentials("tok-2"));
  m_sources.fetch = [this](std::string) {
    ++m_fetches;
    return Fetched<UsageLimitsData>(data(5));
  };
  EXPECT_EQ(render("d"), data(5));
  EXPECT_EQ(m_fetches, 3);
}

TEST_F(SharedUsageTest, AWaitingRenderShowsWhatTheHolderFetched) {
  lock_held_until(now_ms() + 1500);
  m_during_pause = [this] {
    if (m_elapsed < milliseconds(300)) return;
    write_usage_cache_file(m_files.cache, data(70), 60, fingerprint_token("tok-1"), now_ms() / 1000);
    std::filesystem::remove(m_files.lock);
  };
  log::Capture capture;
  EXPECT_EQ(render("a"), data(70));
  EXPECT_EQ(m_fetches, 0);
  EXPECT_EQ(m_elapsed, milliseconds(300));
  EXPECT_EQ(capture.messages(log::Level::debug),
            std::vector<std::string>{"vexel.usage_limits: waiting for another vexel's request for this account"});
  EXPECT_EQ(test::read_text(session_cache("a")), test::read_text(m_files.cache));
}

// A holder killed with its lock in place costs the others at most their
// network time; once its deadline has passed the lock is taken over.
TEST_F(SharedUsageTest, AnAbandonedLockBlocksNoLongerThanTheBudget) {
  write_usage_cache(transcript("a"), data(10), 60, fingerprint_token("tok-1"), k_now - 600);
  lock_held_until(now_ms() + 2500);
  log::Capture capture;
  EXPECT_EQ(render("a"), data(10));  // the stale entry
  EXPECT_EQ(m_fetches, 0);
  EXPECT_EQ(m_elapsed, k_network_budget);
  EXPECT_EQ(capture.messages(log::Level::warn),
            std::vector<std::string>{"vexel.usage_limits: another vexel's request for this account did not end "
                                     "within this render's network time"});

  m_elapsed = milliseconds(2500);
  EXPECT_EQ(render("a"), data(50));
  EXPECT_EQ(m_fetches, 1);
  EXPECT_FALSE(std::filesystem::exists(m_files.lock));

  // A deadline beyond any budget (a clock that jumped) is no reason to wait either.
  m_elapsed += std::chrono::seconds(60);
  lock_held_until(now_ms() + 3600 * 1000);
  EXPECT_EQ(render("a"), data(50));
  EXPECT_EQ(m_fetches, 2);
}

TEST_F(SharedUsageTest, RetryAfterKeepsEverySessionAwayForAsLongAsAsked) {
  struct Case {
    std::optional<std::chrono::seconds> retry_after;
    std::uint64_t cooldown;
  };
  const Case cases[] = {{std::nullopt, 30}, {std::chrono::seconds(10), 30}, {std::chrono::seconds(600), 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cooldown);
    std::filesystem::remove_all(m_shared);
    std::filesystem::remove_all(m_dir.path() / "proj");
    m_fetches = 0;
    m_reply = {std::nullopt, c.retry_after};
    const std::uint64_t now = now_ms() / 1000;
    EXPECT_EQ(render("a"), std::nullopt);
    EXPECT_EQ(test::read_text(m_files.cooldown), std::to_string(now + c.cooldown));
    EXPECT_EQ(test::read_text(m_dir.path() / "proj/vexel/a-usage-limits-fail"), std::to_string(now + c.cooldown));
    log::Capture capture;
    EXPECT_EQ(render("b"), std::nullopt);
    EXPECT_EQ(m_fetches, 1);
    EXPECT_EQ(capture.messages(log::Level::debug),
              std::vector<std::string>{"vexel.usage_limits: skipping OAuth (recent failure cooldown)"});
  }
}

}  // namespace
}  // namespace vexel
