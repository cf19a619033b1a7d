#include "account/failure_cooldown.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vexel {
namespace {

constexpr std::uint64_t k_now = 1738332000;

// A session transcript in a project folder, and a marker beside it.
class FailureCooldownTest : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  std::string m_transcript = (m_dir.path() / "proj/t.jsonl").string();
  std::filesystem::path m_marker = m_dir.path() / "proj/vexel/t-usage-limits-fail";
  FailureCooldown m_cooldown{m_transcript, "-usage-limits-fail"};
};

TEST_F(FailureCooldownTest, AFailureStartsAThirtySecondCooldown) {
  EXPECT_FALSE(m_cooldown.active(k_now));
  m_cooldown.start(k_now);
  EXPECT_EQ(test::read_text(m_marker), std::to_string(k_now + 30));
  EXPECT_TRUE(m_cooldown.active(k_now + 29));
  EXPECT_FALSE(m_cooldown.active(k_now + 30));

  // Another endpoint's marker is its own.
  EXPECT_FALSE(FailureCooldown(m_transcript, "-account-profile-fail").active(k_now));

  struct Case {
    const char* content;
    bool cooling;
  };
  const Case cases[] = {
      {" +1738332001\n", true}, {"1738332000", false}, {"-1738332001", false}, {"17383320011738332001738", false},
      {"1738332001 x", false},  {"", false},           {"\xff", false}};
  for (const auto& c : cases) {
    m_dir.write(m_marker.lexically_relative(m_dir.path()), c.content);
    EXPECT_EQ(m_cooldown.active(k_now), c.cooling) << c.content;
  }
}

TEST_F(FailureCooldownTest, EndsAtTheLastSecondRatherThanWrappingAround) {
  m_cooldown.start(18446744073709551600u);
  EXPECT_EQ(test::read_text(m_marker), "18446744073709551615");
  EXPECT_TRUE(m_cooldown.active(18446744073709551614u));
}

}  // namespace
}  // namespace vexel
