#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "support/https_server.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

constexpr const char* k_secret = "sk-ant-oat01-SECRET";

HttpRequest request_to(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Authorization", std::string("Bearer ") + k_secret}, {"X-Other", "plain-value"}};
  return request;
}

// An untrusted certificate is reported by curl's own error line, not by the
// last line of the advice that follows it.
TEST(HttpGet, AnUntrustedCertificateGivesCurlsErrorLine) {
  test::HttpsServer server;
  server.respond("/x", 200, "{}");
  test::ScopedEnv ca("SSL_CERT_FILE", std::nullopt);
  test::ScopedEnv bundle("CURL_CA_BUNDLE", std::nullopt);
  auto response = http_get(request_to(server.base_url() + "/x"));
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().starts_with("curl: (60) SSL certificate problem: ")) << response.error();
  EXPECT_EQ(response.error().find('\n'), std::string::npos) << response.error();
  EXPECT_TRUE(server.requests().empty());
}

// A curl stand-in first on PATH: what it prints, how it ends, and the
// texts that become of it.
class HttpGetWithStandInCurl : public ::testing::Test {
 protected:
  test::TempDir m_dir;
  test::ScopedEnv m_path{"PATH", (m_dir.path() / "bin").string() + ":/usr/bin:/bin"};

  void curl_script(const std::string& body) {
    auto curl = m_dir.write("bin/curl", "#!/bin/sh\necho $$ >> \"$0.pids\"\n" + body);
    std::filesystem::permissions(curl, std::filesystem::perms::owner_all);
  }
};

TEST_F(HttpGetWithStandInCurl, ErrorTextsAreOneLineWithoutAnyHeaderValue) {
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      // The error line wherever it stands; the request's header values never show.
      {"read h; read o; echo \"* $h\" >&2; echo \"curl: (7) refused: $h, $o \" >&2; echo >&2; echo advice >&2; "
       "exit 7",
       "curl: (7) refused: Authorization: [redacted], X-Other: [redacted]"},
      {"echo \"curl: (6) no host ($0)\r\" >&2; exit 6",
       "curl: (6) no host (" + (m_dir.path() / "bin/curl").string() + ")"},
      // Without one, the last line that says anything.
      {"read h; echo first >&2; echo \"last $h\" >&2; echo >&2; exit 35", "last Authorization: [redacted]"},
      {"read h; echo \"bare ${h##* }\" >&2; exit 35", "bare [redacted]"},
      {"exit 9", "curl exited with status 9"},
  };
  for (const auto& c : cases) {
    curl_script(c.script);
    auto response = http_get(request_to("https://127.0.0.1:9/x"));
    ASSERT_FALSE(response) << c.script;
    EXPECT_EQ(response.error(), c.error) << c.script;
    EXPECT_EQ(response.error().find(k_secret), std::string::npos);
  }
}

// curl that outlives its own time limit is killed soon after it, with what it
// started; a body over the bound is refused.
TEST_F(HttpGetWithStandInCurl, AStuckOrFloodingCurlEndsTheRequest) {
  curl_script("sleep 60 & echo $! >> \"$0.pids\"; wait\n");
  HttpRequest request = request_to("https://127.0.0.1:9/x");
  request.timeout = std::chrono::milliseconds(100);
  auto stuck = http_get(request);
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error(), "curl killed after 0.350s without finishing");
  auto pids = test::pids_in(m_dir.path() / "bin/curl.pids");
  EXPECT_EQ(pids.size(), 2u);
  for (long pid : pids) EXPECT_TRUE(test::ends(pid)) << pid;

  curl_script("printf '0123456789abc200'\n");
  request.max_body_bytes = 12;
  EXPECT_EQ(http_get(request).error(), "response body larger than 12 bytes");
  request.max_body_bytes = 13;
  auto fits = http_get(request);
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->status, 200);
  EXPECT_EQ(fits->body, "0123456789abc");
}

}  // namespace
}  // namespace vexel::platform
