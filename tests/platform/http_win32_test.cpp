// WinHTTP as vexel uses it: a CA bundle named by SSL_CERT_FILE decides
// before anything is sent, and the request always ends.
#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "platform/path.hpp"
#include "support/fixtures.hpp"
#include "support/https_server.hpp"
#include "support/run_vexel.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

constexpr const char* k_secret = "sk-ant-oat01-SECRET";

// A certificate for localhost that vouches for nothing the test server has:
// a bundle holding only it trusts the same name under another key.
constexpr const char* k_other_certificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDITCCAgmgAwIBAgIUUQkajwW3+O6cTPpAnoDQKI2QnlQwDQYJKoZIhvcNAQEL\n"
    "BQAwFDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNDAyNTYwMVoYDzIxMjYx\n"
    "MTIwMDI1NjAxWjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwggEiMA0GCSqGSIb3DQEB\n"
    "AQUAA4IBDwAwggEKAoIBAQDTkIzLAf36LT0C2psqrzgu7l58wmm0OM7TqU3DH398\n"
    "VGFdxZm9dz9txF+4zHIjDLKsMWQznc+AkJCMD+sN4FHNc+ghawcTuwmpTNMAfOXv\n"
    "3KdkR1bgzPCPoT3lHid3xerNjApXRV5DHB/fCOL2ywkghe18I2DZBIzWJX26e81g\n"
    "hIXmEtCdwvHX/I/VlTSXC5Eu7I42dVpv+ZRmk+nqEdJ6VKvrwQKNoE+WBoNxhHUd\n"
    "ekMaR/wUeF+bYHEixJ1AiQiSFxx1oeJu8nkW/RgVEI5H/1ONgMJbP0f2mFMvewqs\n"
    "GajMQiRm10TaFgOu9yuIRZ8eBgrQwiWGo+aI/R+FXx4fAgMBAAGjaTBnMB0GA1Ud\n"
    "DgQWBBT/z55HwtioV+Ts4n1ph0LR/C5n+DAfBgNVHSMEGDAWgBT/z55HwtioV+Ts\n"
    "4n1ph0LR/C5n+DAPBgNVHRMBAf8EBTADAQH/MBQGA1UdEQQNMAuCCWxvY2FsaG9z\n"
    "dDANBgkqhkiG9w0BAQsFAAOCAQEAwUgI/r7bu2CUz4zu6jxudVTiGpPrFu1OrT3R\n"
    "hWH0bQtea2IfLR24NeeOgc8qU/1+twtD7kO4KGrCRqPXOo22oSQA5fkskI/BX6J0\n"
    "UODAJ2b6H7fP9VTIov+KDE8PYv0BeImRnVjh2oSKS3He0kqivyzwZlsgiNmf+VJu\n"
    "h5rKjitJCMCcoXIZdw1BibO/HP6ybMEYCavTQ9zEJ1bHl1VhK20fxxPRlOsK/KuE\n"
    "cqz7OFhapbR4dFBvC0gaBdj/RA/JeXhYoFqF4O+vcJ58NJijlhPk5IwMGTw7q7Tf\n"
    "f2/CdKDoYIuSQstpMyGuOjzeB6/mNlsq3U+QfB6FDE0FwAEl8w==\n"
    "-----END CERTIFICATE-----\n";

HttpRequest request_to(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Authorization", std::string("Bearer ") + k_secret}};
  return request;
}

class HttpGetWindows : public ::testing::Test {
 protected:
  test::HttpsServer m_server;
  test::TempDir m_dir;
};

// A server the bundle does not vouch for gets no request at all: the check
// comes after the handshake and before a byte of the request, token included.
TEST_F(HttpGetWindows, ABundleThatDoesNotVouchForTheServerStopsTheRequestUnsent) {
  m_server.respond("/x", 200, "{}");
  test::ScopedEnv ca("SSL_CERT_FILE", path_to_utf8(m_dir.write("other.pem", k_other_certificate)));
  auto response = http_get(request_to(m_server.base_url() + "/x"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "the server's certificate is not vouched for by SSL_CERT_FILE");
  EXPECT_TRUE(m_server.requests().empty());

  // The same server, vouched for, is asked.
  test::ScopedEnv trusted("SSL_CERT_FILE", path_to_utf8(m_server.cert_file()));
  auto asked = http_get(request_to(m_server.base_url() + "/x"));
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ(asked->status, 200);
  EXPECT_EQ(m_server.requests().size(), 1u);
}

// A bundle that cannot be read, or holds no certificate, stops the request
// before it is made.
TEST_F(HttpGetWindows, AnUnusableBundleStopsTheRequest) {
  m_server.respond("/x", 200, "{}");
  const std::pair<std::filesystem::path, std::string> bundles[] = {
      {m_dir.path() / "missing.pem", "cannot read the CA bundle "},
      {m_dir.write("empty.pem", "not a certificate\n"), "no certificate in the CA bundle "},
  };
  for (const auto& [bundle, error] : bundles) {
    test::ScopedEnv ca("SSL_CERT_FILE", path_to_utf8(bundle));
    auto response = http_get(request_to(m_server.base_url() + "/x"));
    ASSERT_FALSE(response);
    EXPECT_TRUE(response.error().starts_with(error + path_to_utf8(bundle))) << response.error();
  }
  EXPECT_TRUE(m_server.requests().empty());
}

// A body over the bound is refused; the error texts never hold a header value.
TEST_F(HttpGetWindows, ABodyOverItsBoundIsAnErrorAndNoErrorShowsTheToken) {
  test::ScopedEnv ca("SSL_CERT_FILE", path_to_utf8(m_server.cert_file()));
  m_server.respond("/x", 200, "0123456789abc");
  HttpRequest request = request_to(m_server.base_url() + "/x");
  request.max_body_bytes = 12;
  EXPECT_EQ(http_get(request).error(), "response body larger than 12 bytes");
  request.max_body_bytes = 13;
  auto fits = http_get(request);
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->body, "0123456789abc");

  m_server.hang("/hang");
  HttpRequest hung = request_to(m_server.base_url() + "/hang");
  hung.timeout = std::chrono::milliseconds(500);
  for (const HttpRequest& failing : {hung, request_to("https://localhost:1/x")}) {
    auto response = http_get(failing);
    ASSERT_FALSE(response) << failing.url;
    EXPECT_EQ(response.error().find(k_secret), std::string::npos) << response.error();
  }
}

// A render whose bundle turns the server down ends at once and whole, though
// the request's thread never returns: the process ends under it.
TEST_F(HttpGetWindows, ARenderEndsUnderARequestThatNeverReturns) {
  m_dir.write("home/.claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  m_dir.write("vexel.toml", "lines = [\"[up](bold) $vexel.usage_limits\"]\n");
  auto result = test::run_vexel({
      .args = {"--config", path_to_utf8(m_dir.path() / "vexel.toml")},
      .stdin_text = R"({"transcript_path":)" + test::json_string(path_to_utf8(m_dir.path() / "proj/t.jsonl")) + "}",
      .env = {{"CLAUDE_HOME", path_to_utf8(m_dir.path() / "home")},
              {"VEXEL_LOG", "warn"},
              {"NO_COLOR", "1"},
              {"SSL_CERT_FILE", path_to_utf8(m_dir.write("other.pem", k_other_certificate))},
              {"VEXEL_API_BASE_URL", m_server.base_url()}},
  });
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\x1b[1mup\x1b[0m \n");
  EXPECT_NE(result.err.find("vexel.usage_limits: API fetch failed: network error: the server's certificate is not "
                            "vouched for by SSL_CERT_FILE"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(m_server.requests().empty());
}

}  // namespace
}  // namespace vexel::platform
