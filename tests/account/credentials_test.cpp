#include "account/credentials.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

const char* const k_malformed =
    "Claude Code credentials found but access token could not be parsed — credential may be malformed";

// A home directory chosen through CLAUDE_HOME, with the others cleared.
class CredentialsTest : public ::testing::Test {
 protected:
  test::TempDir m_home;
  test::ScopedEnv m_claude_home{"CLAUDE_HOME", m_home.path().string()};
  test::ScopedEnv m_home_var{"HOME", std::nullopt};
  test::ScopedEnv m_profile{"USERPROFILE", std::nullopt};

  void write_credentials(std::string_view content) { m_home.write(".claude/.credentials.json", content); }
};

TEST_F(CredentialsTest, ReadsTheTokenOfAWellFormedFile) {
  const char* const files[] = {
      R"({"claudeAiOauth":{"accessToken":"sk-ant-oat01-abc"}})",
      "\n\n  {\"claudeAiOauth\": {\"accessToken\": \"sk-ant-oat01-abc\"}}  \n\t",
      R"({"claudeAiOauth":{"refreshToken":"r","expiresAt":1,"scopes":["a"],"accessToken":"sk-ant-oat01-abc"},"x":[]})",
  };
  for (const char* file : files) {
    write_credentials(file);
    auto token = read_access_token();
    ASSERT_TRUE(token) << file;
    EXPECT_EQ(*token, "sk-ant-oat01-abc");
  }
  // The token itself is returned as stored, spaces included.
  write_credentials(R"({"claudeAiOauth":{"accessToken":" t "}})");
  EXPECT_EQ(read_access_token().value_or(""), " t ");
}

TEST_F(CredentialsTest, AFileWithoutAUsableTokenIsMalformed) {
  const char* const files[] = {
      R"({"claudeAiOauth":{"accessToken":""}})",
      R"({"claudeAiOauth":{"accessToken":42}})",
      R"({"claudeAiOauth":{"accessToken":null}})",
      R"({"claudeAiOauth":{}})",
      R"({"claudeAiOauth":"tok"})",
      R"({"accessToken":"tok"})",
      R"(["claudeAiOauth"])",
      R"({"claudeAiOauth":{"accessToken":"tok"}} trailing)",
      "\xEF\xBB\xBF{\"claudeAiOauth\":{\"accessToken\":\"tok\"}}",
      "{\"claudeAiOauth\":",
      "",
  };
  for (const char* file : files) {
    write_credentials(file);
    auto token = read_access_token();
    ASSERT_FALSE(token) << file;
    EXPECT_EQ(token.error(), k_malformed) << file;
  }
}

TEST_F(CredentialsTest, AnUnreadableFileIsNotFound) {
  std::string expected = "Claude Code credentials not found at " +
                         (m_home.path() / ".claude" / ".credentials.json").string() +
                         " — authenticate in Claude Code first";
  EXPECT_EQ(read_access_token().error(), expected);  // missing

  write_credentials("{\"claudeAiOauth\":{\"accessToken\":\"\xff\"}}");
  EXPECT_EQ(read_access_token().error(), expected);  // not UTF-8

  std::filesystem::remove(m_home.path() / ".claude/.credentials.json");
  std::filesystem::create_directories(m_home.path() / ".claude/.credentials.json");
  EXPECT_EQ(read_access_token().error(), expected);  // a folder
}

TEST_F(CredentialsTest, TheFirstHomeVariableWinsEvenWithoutAFile) {
  test::TempDir other;
  other.write(".claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  test::ScopedEnv home("HOME", other.path().string());
  auto token = read_access_token();
  ASSERT_FALSE(token);
  EXPECT_NE(token.error().find("credentials not found at " + m_home.path().string()), std::string::npos);

  test::ScopedEnv claude_home("CLAUDE_HOME", "");
  EXPECT_EQ(read_access_token().value_or(""), "tok");
}

TEST(Credentials, NoHomeDirectory) {
  test::ScopedEnv claude_home("CLAUDE_HOME", std::nullopt);
  test::ScopedEnv home("HOME", "");
  test::ScopedEnv profile("USERPROFILE", std::nullopt);
  EXPECT_EQ(read_access_token().error(),
            "Cannot locate home directory — set CLAUDE_HOME to your .claude folder parent");
}

}  // namespace
}  // namespace vexel
