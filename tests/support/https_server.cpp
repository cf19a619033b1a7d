/*
 * Holds the test side of the HTTPS server, which works through files in its folder. respond and
 * hang add answers and rewrite responses.json at once, and requests reads back requests.jsonl, one
 * JSON object a line.
 */
#include "support/https_server.hpp"

#include <cctype>
#include <nlohmann/json.hpp>

namespace vexel::test {

// Both names are lowercased before comparing, so "Content-Type" matches "content-type". The first
// match wins.
std::string ReceivedRequest::header(std::string_view name) const {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (const auto& [key, value] : headers)
    if (lower(key) == lower(name)) return value;
  return "";
}

void HttpsServer::respond(const std::string& path, int status, std::string_view body, const Answer& how) {
  // As hex, so that any bytes (not only UTF-8) can be served.
  std::string hex;
  for (unsigned char c : body) {
    static constexpr char k_digits[] = "0123456789abcdef";
    // Each byte becomes two lowercase hex digits, high nibble first: byte 0x4A gives "4a".
    hex += k_digits[c >> 4];
    hex += k_digits[c & 0xf];
  }
  nlohmann::json answer = {{"status", status}, {"body_hex", hex}, {"delay_ms", how.delay_ms}};
  answer["headers"] = nlohmann::json::array();
  // Each header is stored as a two-element array [name, value].
  for (const auto& [name, value] : how.headers) answer["headers"].push_back({name, value});
  m_responses.emplace_back(path, answer.dump());
  write_responses();
}

void HttpsServer::hang(const std::string& path) {
  m_responses.emplace_back(path, R"({"hang":true})");
  write_responses();
}

void HttpsServer::write_responses() const {
  // Later answers for a path replace earlier ones.
  nlohmann::json all = nlohmann::json::object();
  // respond("/a", ...) followed by hang("/a") leaves only {"hang":true} under "/a".
  for (const auto& [path, answer] : m_responses) all[path] = nlohmann::json::parse(answer);
  m_dir.write("responses.json", all.dump());
}

std::vector<ReceivedRequest> HttpsServer::requests() const {
  std::vector<ReceivedRequest> out;
  std::string text = read_text(m_dir.path() / "requests.jsonl");
  std::size_t start = 0;
  // Only lines ended by a newline are parsed, so a last line without one is skipped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    auto entry = nlohmann::json::parse(text.substr(start, end - start));
    ReceivedRequest request{entry["path"].get<std::string>(), {}};
    for (const auto& pair : entry["headers"]) request.headers.emplace_back(pair[0], pair[1]);
    out.push_back(std::move(request));
  }
  return out;
}

}  // namespace vexel::test
