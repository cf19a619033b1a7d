#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/env.hpp"
#include "platform/http.hpp"
#include "platform/process.hpp"

namespace vexel::platform {
namespace {

// The curl program rather than its library: the executable is static, and a
// request is rare enough that a child process costs nothing to the renders
// that make none.
constexpr const char* k_curl = "curl";
constexpr std::size_t k_status_digits = 3;
// curl ends itself at the request's time limit and says so; only a curl that
// does not (stuck on a name lookup, stopped) is killed, this much later.
constexpr std::chrono::milliseconds k_kill_grace{250};
// curl writes the Retry-After header on a line of its own on standard error,
// after this mark, so the body on standard output stays as it came.
constexpr std::string_view k_retry_after_mark = "vexel-retry-after:";
// The most of that line that is kept; a longer value is no wait anyone asked for.
constexpr std::size_t k_max_retry_after = 64;

bool names_a_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string seconds_text(std::chrono::milliseconds timeout) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(timeout.count()) / 1000.0);
  return text;
}

// The line of curl's standard error that says what went wrong: its error
// line ("curl: (60) SSL certificate problem: ..."), which some errors follow
// with a paragraph of advice, else the last line.
std::string error_line(std::string_view text) {
  std::string_view last;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.starts_with("curl: (")) return std::string(line);
    if (!line.empty() && !line.starts_with(k_retry_after_mark)) last = line;
    start = end + 1;
  }
  return std::string(last);
}

// curl's own error line, without anything the request carried in its headers.
std::string describe_failure(std::string_view err, const HttpRequest& request, int exit_status) {
  std::string text = error_line(err);
  auto redact = [&text](std::string_view secret) {
    if (secret.empty()) return;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
      text.replace(at, secret.size(), "[redacted]");
  };
  for (const auto& [name, value] : request.headers) {
    redact(value);
    // "Bearer <token>": the credential alone must not show either.
    if (auto space = value.rfind(' '); space != std::string::npos) redact(std::string_view(value).substr(space + 1));
  }
  if (text.empty()) text = "curl exited with status " + std::to_string(exit_status);
  return text;
}

// The value curl wrote after the mark, trimmed; "" when it wrote none.
std::string retry_after_value(std::string_view err) {
  auto at = err.rfind(k_retry_after_mark);
  if (at == std::string_view::npos) return "";
  std::string_view value = err.substr(at + k_retry_after_mark.size());
  value = value.substr(0, value.find('\n'));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.remove_suffix(1);
  if (value.size() > k_max_retry_after) return "";
  return std::string(value);
}

}  // namespace

tl::expected<HttpResponse, std::string> http_get(const HttpRequest& request) {
  if (!request.url.starts_with("https://")) return tl::unexpected("refusing a non-https URL: " + request.url);

  // Headers travel on curl's standard input, one per line, so a secret never
  // shows in the process list or in the child's environment.
  std::string header_lines;
  for (const auto& [name, value] : request.headers) {
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      return tl::unexpected("header " + name + " holds a line break and cannot be sent");
    header_lines += name + ": " + value + "\n";
  }

  ProcessSpec child;
  child.program = k_curl;
  child.args = {
      "--disable",  // never a user's .curlrc (it could turn verification off); must come first
      "--silent",
      "--show-error",
      "--globoff",
      "--proto",
      "=https",
      "--max-time",
      seconds_text(request.timeout),
      "--header",
      "@-",
      "--write-out",
      std::string("%{http_code}%{stderr}\n") + std::string(k_retry_after_mark) + "%header{retry-after}\n",
  };
  if (auto bundle = env_var("SSL_CERT_FILE"); bundle && names_a_file(*bundle)) {
    child.args.push_back("--cacert");
    child.args.push_back(*bundle);
  }
  child.args.push_back("--url");
  child.args.push_back(request.url);
  child.stdin_data = std::move(header_lines);
  child.capture_stderr = true;
  child.deadline = request.timeout + k_kill_grace;
  child.max_output_bytes = request.max_body_bytes + k_status_digits;

  auto finished = run_process(child);
  if (!finished) return tl::unexpected("cannot run curl: " + finished.error());
  if (finished->cutoff == Cutoff::deadline)
    return tl::unexpected("curl killed after " + seconds_text(child.deadline) + "s without finishing");
  if (finished->cutoff == Cutoff::output_cap)
    return tl::unexpected("response body larger than " + std::to_string(request.max_body_bytes) + " bytes");
  if (finished->exit_status != 0)
    return tl::unexpected(describe_failure(finished->err, request, finished->exit_status));

  // The status code follows the body as exactly three digits.
  std::string& out = finished->out;
  if (out.size() < k_status_digits) return tl::unexpected(std::string("curl reported no status code"));
  std::string code = out.substr(out.size() - k_status_digits);
  int status = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return tl::unexpected("curl reported a malformed status code: " + code);
    status = status * 10 + (c - '0');
  }
  if (status == 0) return tl::unexpected(std::string("no response received"));
  out.resize(out.size() - k_status_digits);
  return HttpResponse{status, std::move(out), retry_after_value(finished->err)};
}

}  // namespace vexel::platform
