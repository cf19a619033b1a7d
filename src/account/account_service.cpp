/*
 * Makes authenticated GET requests to the account service for the usage and profile endpoints. The
 * base URL comes from the environment, with any trailing slash removed, and the path is appended
 * to it. `account_service_get` sends the bearer token with a fixed time limit. When the status is
 * 429 or 503 it records the Retry-After wait. Any non-200 status becomes an error naming the code
 * and its reason phrase from the table. A body that is not valid UTF-8 is also rejected.
 */
#include "account/account_service.hpp"

#include <array>
#include <utility>

#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/http.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_default_base_url = "https://api.anthropic.com";
// One limit for the whole request, set on `request.timeout`.
constexpr std::chrono::milliseconds k_request_limit{1500};

// Searched linearly by `http_reason_phrase`; a code missing from the table gets a placeholder
// phrase instead of failing.
constexpr std::array<std::pair<int, std::string_view>, 62> k_reason_phrases{{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
}};

}  // namespace

std::string account_service_base_url() {
  std::string base = platform::env_var("VEXEL_API_BASE_URL").value_or(std::string(k_default_base_url));
  // "https://host/" and "https://host" name the same service.
  if (base.ends_with('/')) base.pop_back();
  return base;
}

std::string_view http_reason_phrase(int status) {
  for (const auto& [code, phrase] : k_reason_phrases)
    if (code == status) return phrase;
  // For example, 599 gives "<unknown status code>".
  return "<unknown status code>";
}

tl::expected<std::string, std::string> account_service_get(std::string_view path, const std::string& token,
                                                           RetryAdvice* advice) {
  platform::HttpRequest request;
  // `path` must start with '/', because the base has no trailing slash.
  request.url = account_service_base_url() + std::string(path);
  request.headers = {{"Authorization", "Bearer " + token}, {"anthropic-beta", "oauth-2025-04-20"}};
  request.timeout = k_request_limit;

  auto response = platform::http_get(request);
  if (!response) return tl::unexpected("network error: " + response.error());
  // The wait is recorded before the status check, so the 429 or 503 still returns an error, but
  // the caller learns how long to stay away. An unparsable header leaves `advice` unchanged.
  if ((response->status == 429 || response->status == 503) && advice != nullptr) {
    if (auto wait = parse_retry_after(response->retry_after, platform::now_epoch_seconds())) advice->set(*wait);
  }
  // For example, a 404 gives "API returned 404 Not Found".
  if (response->status != 200)
    return tl::unexpected("API returned " + std::to_string(response->status) + " " +
                          std::string(http_reason_phrase(response->status)));
  // Checked here, so callers can hand the body straight to the JSON parser as text.
  if (!is_valid_utf8(response->body))
    return tl::unexpected(std::string("failed to read response body: stream did not contain valid UTF-8"));
  return std::move(response->body);
}

}  // namespace vexel
