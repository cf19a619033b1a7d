#pragma once

#include <chrono>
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
};

struct HttpResponse {
  int status = 0;
  std::string body;  ///< raw bytes, not checked for UTF-8
};

/// Sends the request with certificate verification (a CA bundle named by
/// SSL_CERT_FILE is honoured) and no redirects. Any response, whatever its
/// status, is a response; the error text describes a request that could not
/// be completed. Safe to call from a worker thread.
tl::expected<HttpResponse, std::string> http_get(const HttpRequest& request);

}  // namespace vexel::platform
