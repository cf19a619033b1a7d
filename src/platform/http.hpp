#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace vexel::platform {

/// One HTTPS GET, made only when a render really needs the network.
struct HttpRequest {
  std::string url;  ///< must start with "https://"
  /// Sent as they are; values may be secret and never reach a command line,
  /// an environment or an error text.
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{1500};  ///< for the whole call, connection and body included
  std::size_t max_body_bytes = 64 << 10;    ///< a longer body is an error, read no further
};

struct HttpResponse {
  int status = 0;
  std::string body;  ///< raw bytes, not checked for UTF-8
  /// The Retry-After header's value as sent (trimmed), "" when there is none.
  std::string retry_after{};
};

/// Sends the request with certificate verification (a CA bundle named by
/// SSL_CERT_FILE is honoured) and no redirects. Any response, whatever its
/// status, is a response; the error text describes a request that could not
/// be completed, on one line: the client's own error message where it has one
/// (for curl, its "curl: (60) SSL certificate problem: ..." line rather than
/// the advice that follows it), never any header value. Safe to call from a
/// worker thread.
///
/// The call ends soon after `timeout` whatever the network does. Work done in
/// a helper process (POSIX: the curl program) goes through `run_process`:
/// killed with everything it started shortly after `timeout`, capped in what
/// it may print, and killed by `end_child_processes` when the program ends
/// while an abandoned worker thread still waits for it. An implementation
/// inside the process (Windows: WinHTTP) closes its request at `timeout`.
tl::expected<HttpResponse, std::string> http_get(const HttpRequest& request);

}  // namespace vexel::platform
