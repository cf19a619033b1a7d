#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace vexel::test {

/// One request as the server received it.
struct ReceivedRequest {
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  /// The value of header `name` (case-insensitive), "" when absent.
  std::string header(std::string_view name) const;
};

/// A real HTTPS server on 127.0.0.1 with a self-signed certificate made for
/// the test; clients trust it through `cert_file()` (SSL_CERT_FILE). Each
/// connection serves one request.
class HttpsServer {
 public:
  HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;
  ~HttpsServer();

  /// "https://127.0.0.1:<port>"; on Windows "https://localhost:<port>" (Wine
  /// matches no IP address entry of a certificate).
  std::string base_url() const;
  std::filesystem::path cert_file() const { return m_dir.path() / "cert.pem"; }

  /// How an answer is sent, beyond its status and body.
  struct Answer {
    std::vector<std::pair<std::string, std::string>> headers{};
    int delay_ms = 0;  ///< before the answer starts, so that requests overlap
  };
  /// Answers GET `path` with `status` and `body` from now on.
  void respond(const std::string& path, int status, std::string_view body, const Answer& answer);
  void respond(const std::string& path, int status, std::string_view body) { respond(path, status, body, Answer{}); }
  /// Accepts GET `path` and never answers it.
  void hang(const std::string& path);
  std::vector<ReceivedRequest> requests() const;

 private:
  void write_responses() const;

  TempDir m_dir;
  /// What keeps the server running, and ends it when destroyed: its process on
  /// POSIX, the test's connection to it on Windows.
  struct Running;
  std::unique_ptr<Running> m_running;
  int m_port = 0;
  std::vector<std::pair<std::string, std::string>> m_responses;  // path, JSON answer
};

}  // namespace vexel::test
