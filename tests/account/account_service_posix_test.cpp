#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "account/cached_endpoint.hpp"
#include "support/fixtures.hpp"
#include "support/https_server.hpp"
#include "support/os.hpp"
#include "support/run_vexel.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

constexpr const char* k_usage_body = R"({"five_hour":{"utilization":37.4},"seven_day":{"utilization":12.6}})";

// A render that holds the account's request lock is killed with SIGKILL, as
// a host may do: its lock stays behind, yet it costs the next render no more
// than its network time, and a later one asks the service itself.
TEST(SharedUsageLock, AHolderKilledWithSigkillBlocksNobodyForLong) {
  test::HttpsServer server;
  test::TempDir dir;
  const std::filesystem::path home = dir.path() / "home";
  dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  dir.write("vexel.toml", "lines = [\"$vexel.usage_limits\"]\n");
  auto session = [&](const char* name) {
    return dir.write(std::string(name) + ".json",
                     R"({"transcript_path":)" + test::json_string((home / "p" / name).string() + ".jsonl") + "}");
  };
  const std::map<std::string, std::optional<std::string>> env{{"HOME", home.string()},
                                                              {"VEXEL_API_BASE_URL", server.base_url()},
                                                              {"SSL_CERT_FILE", server.cert_file().string()},
                                                              {"NO_COLOR", "1"}};
  const std::filesystem::path lock = home / ".cache/vexel" / ("usage-limits-" + fingerprint_token("tok") + ".lock");
  server.hang("/api/oauth/usage");

  const std::string config = (dir.path() / "vexel.toml").string();
  const std::filesystem::path held_session = session("held");
  // Through the emulator of a cross build, as every program of the build.
  std::vector<std::string> words = test::k_emulator;
  for (const std::string& word : {std::string(VEXEL_BINARY), std::string("--config"), config}) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t holder = ::fork();
  ASSERT_NE(holder, -1);
  if (holder == 0) {
    int in = ::open(held_session.c_str(), O_RDONLY);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value->c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Waits for a condition, not for time: the guard only ends a broken run.
  for (int i = 0; i < 2000 && !std::filesystem::exists(lock); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(std::filesystem::exists(lock));
  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(std::filesystem::exists(lock));

  server.respond("/api/oauth/usage", 200, k_usage_body);
  auto run = [&](const char* name) {
    return test::run_vexel({.args = {"--config", config}, .stdin_text = test::read_text(session(name)), .env = env});
  };
  auto started = std::chrono::steady_clock::now();
  auto next = run("next");
  EXPECT_EQ(next.status, 0) << next.err;
  // Its two seconds of network time, and start-up on a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3500));

  auto later = run("later");
  EXPECT_EQ(later.out, "5h: 37% resets in ? | 7d: 13% resets in ?\n") << later.err;
  EXPECT_EQ(server.requests().back().path, "/api/oauth/usage");
  EXPECT_FALSE(std::filesystem::exists(lock));
}

}  // namespace
}  // namespace vexel
