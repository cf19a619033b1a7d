#include "account/cached_endpoint.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/temp_dir.hpp"
#include "text/sha256.hpp"

namespace vexel {
namespace {

constexpr std::uint64_t k_now = 1738332000;

TEST(FingerprintToken, IsTheStartOfTheSha256) {
  EXPECT_EQ(fingerprint_token("abc"), "ba7816bf8f01cfea");
  EXPECT_EQ(fingerprint_token(""), "e3b0c44298fc1c14");
  EXPECT_EQ(fingerprint_token("sk-ant-oat01-x"), sha256_hex("sk-ant-oat01-x").substr(0, 16));
}

// What the cache holds before a render.
enum class Held { nothing, fresh_same_login, stale_same_login, fresh_other_login, stale_other_login };

// An endpoint whose cache is one entry in memory, whose cooldown marker is a
// real file, and whose fetch takes two seconds of a clock that moves only so.
class CachedEndpointTest : public ::testing::Test {
 protected:
  struct Entry {
    std::string answer;
    std::string fingerprint;
    std::uint64_t fresh_until = 0;
  };

  test::TempDir m_dir;
  std::string m_transcript = (m_dir.path() / "proj/t.jsonl").string();
  std::filesystem::path m_marker = m_dir.path() / "proj/vexel/t-thing-fail";
  std::uint64_t m_clock = k_now;
  std::optional<Entry> m_entry;
  std::optional<std::string> m_answer = "fetched";
  int m_fetches = 0;
  EndpointSources<std::string> m_sources{[this] { return m_clock; },
                                         [this](std::string token) {
                                           ++m_fetches;
                                           EXPECT_EQ(token, "tok");
                                           m_clock += 2;
                                           return m_answer;
                                         }};
  CachedEndpoint<std::string> m_endpoint{
      .label = "vexel.thing",
      .target = "vexel::modules::thing",
      .cache = {.read = [this](AllowStale allow_stale, const std::optional<std::string>& fingerprint,
                               std::uint64_t now) -> std::optional<std::string> {
                  if (!m_entry || (fingerprint && m_entry->fingerprint != *fingerprint)) return std::nullopt;
                  if (allow_stale == AllowStale::no && now >= m_entry->fresh_until) return std::nullopt;
                  return m_entry->answer;
                },
                .write =
                    [this](const std::string& answer, const std::string& fingerprint, std::uint64_t now) {
                      m_entry = Entry{answer, fingerprint, now + 60};
                    }},
      .cooldown = FailureCooldown(m_transcript, "-thing-fail"),
      .sources = m_sources,
  };

  void hold(Held held) {
    m_entry.reset();
    if (held == Held::nothing) return;
    bool same = held == Held::fresh_same_login || held == Held::stale_same_login;
    bool fresh = held == Held::fresh_same_login || held == Held::fresh_other_login;
    m_entry = Entry{"cached", fingerprint_token(same ? "tok" : "other"), fresh ? k_now + 1 : k_now};
  }
  void clear_marker() { std::filesystem::remove(m_marker); }
  void mark_cooling() { m_dir.write(m_marker.lexically_relative(m_dir.path()), std::to_string(k_now + 1)); }
};

const std::vector<std::string> k_skip_line{"vexel.thing: skipping OAuth (recent failure cooldown)"};

TEST_F(CachedEndpointTest, AsksTheEndpointOnlyWithoutAFreshAnswerOrACooldown) {
  struct Case {
    const char* what;
    Held held;
    bool cooling;
    bool fetch_succeeds;
    std::optional<std::string> answer;
    int fetches;
    bool skip_logged;
  };
  const Case cases[] = {
      {"a fresh answer beats the cooldown", Held::fresh_same_login, true, true, "cached", 0, false},
      {"nothing cached: the endpoint answers", Held::nothing, false, true, "fetched", 1, false},
      {"stale: the endpoint answers", Held::stale_same_login, false, true, "fetched", 1, false},
      {"stale, failed fetch: the stale answer", Held::stale_same_login, false, false, "cached", 1, false},
      {"stale, in the cooldown: the stale answer", Held::stale_same_login, true, true, "cached", 0, true},
      {"another login's fresh answer is not used", Held::fresh_other_login, false, true, "fetched", 1, false},
      {"nor a fallback after a failed fetch", Held::fresh_other_login, false, false, std::nullopt, 1, false},
      {"nor in the cooldown", Held::stale_other_login, true, true, std::nullopt, 0, true},
      {"nothing at all", Held::nothing, false, false, std::nullopt, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hold(c.held);
    clear_marker();
    if (c.cooling) mark_cooling();
    m_clock = k_now;
    m_fetches = 0;
    m_answer = c.fetch_succeeds ? std::optional<std::string>("fetched") : std::nullopt;
    std::optional<Entry> before = m_entry;
    log::Capture capture;

    EXPECT_EQ(m_endpoint.ask("tok"), c.answer);
    EXPECT_EQ(m_fetches, c.fetches);
    EXPECT_EQ(capture.messages(log::Level::debug), c.skip_logged ? k_skip_line : std::vector<std::string>{});
    if (c.skip_logged) {
      EXPECT_EQ(capture.events().back().target, "vexel::modules::thing");
    }
    bool fetched = c.fetches == 1 && c.fetch_succeeds;
    ASSERT_EQ(m_entry.has_value(), fetched || before.has_value());
    if (fetched) {
      // Kept with the login it was fetched with, from when the fetch ended.
      EXPECT_EQ(m_entry->answer, "fetched");
      EXPECT_EQ(m_entry->fingerprint, fingerprint_token("tok"));
      EXPECT_EQ(m_entry->fresh_until, k_now + 2 + 60);
    } else if (before) {
      EXPECT_EQ(m_entry->answer, before->answer);  // a failure never erases the cache
      EXPECT_EQ(m_entry->fingerprint, before->fingerprint);
    }
    // A failed fetch starts the cooldown when it ends; nothing else touches the marker.
    std::string marker = test::read_text(m_marker);
    if (c.fetches == 1 && !c.fetch_succeeds) {
      EXPECT_EQ(marker, std::to_string(k_now + 2 + 30));
    } else {
      EXPECT_EQ(marker, c.cooling ? std::to_string(k_now + 1) : "");
    }
  }
}

TEST_F(CachedEndpointTest, AFailureKeepsTheEndpointAloneForThirtySeconds) {
  hold(Held::stale_same_login);
  m_answer.reset();
  EXPECT_EQ(m_endpoint.ask("tok"), "cached");
  m_clock = k_now + 2 + 29;
  EXPECT_EQ(m_endpoint.ask("tok"), "cached");
  EXPECT_EQ(m_fetches, 1);
  m_clock = k_now + 2 + 30;
  m_answer = "fetched";
  EXPECT_EQ(m_endpoint.ask("tok"), "fetched");
  EXPECT_EQ(m_fetches, 2);
}

// Without a token the endpoint cannot be asked: that counts as a failure, and
// the cache serves whatever login it holds.
TEST_F(CachedEndpointTest, WithoutATokenAnyLoginsAnswerServesAndTheCooldownStarts) {
  struct Case {
    Held held;
    std::optional<std::string> answer;
    bool skip_logged;
  };
  const Case cases[] = {
      {Held::fresh_other_login, "cached", false},
      {Held::stale_other_login, "cached", true},
      {Held::stale_same_login, "cached", true},
      {Held::nothing, std::nullopt, true},
  };
  for (const auto& c : cases) {
    hold(c.held);
    clear_marker();
    log::Capture capture;
    EXPECT_EQ(m_endpoint.cached_without_token(), c.answer);
    EXPECT_EQ(test::read_text(m_marker), std::to_string(k_now + 30));
    EXPECT_EQ(capture.messages(log::Level::debug), c.skip_logged ? k_skip_line : std::vector<std::string>{});
  }
  EXPECT_EQ(m_fetches, 0);

  // A marker that cannot be written starts no cooldown, so none is logged.
  std::filesystem::remove(m_marker);
  std::filesystem::create_directories(m_marker);
  hold(Held::stale_other_login);
  log::Capture capture;
  EXPECT_EQ(m_endpoint.cached_without_token(), "cached");
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
