#include "support/https_server.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/process.hpp"

#ifndef VEXEL_TEST_SUPPORT_DIR
#error "VEXEL_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace vexel::test {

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

HttpsServer::HttpsServer() {
  auto made = platform::run_process(
      {.program = "openssl",
       .args = {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                (m_dir.path() / "key.pem").string(), "-out", cert_file().string()},
       // A hang guard on a machine that may be busy, not a speed check.
       .deadline = std::chrono::seconds(30)});
  if (!made || made->exit_status != 0) throw std::runtime_error("openssl could not make a certificate");
  write_responses();

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::string script = std::string(VEXEL_TEST_SUPPORT_DIR) + "/https_server.py";
  std::string cert = cert_file().string(), key = (m_dir.path() / "key.pem").string(), dir = m_dir.path().string();
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // The distribution's interpreter when there is one: version-manager shims start slowly.
    ::execl("/usr/bin/python3", "python3", script.c_str(), cert.c_str(), key.c_str(), dir.c_str(), nullptr);
    ::execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), dir.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  if (line.empty()) throw std::runtime_error("the test HTTPS server did not start");
  m_port = std::stoi(line);
}

HttpsServer::~HttpsServer() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

std::string HttpsServer::base_url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

void HttpsServer::respond(const std::string& path, int status, std::string_view body) {
  // As hex, so that any bytes (not only UTF-8) can be served.
  std::string hex;
  for (unsigned char c : body) {
    static constexpr char k_digits[] = "0123456789abcdef";
    hex += k_digits[c >> 4];
    hex += k_digits[c & 0xf];
  }
  nlohmann::json answer = {{"status", status}, {"body_hex", hex}};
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
  for (const auto& [path, answer] : m_responses) all[path] = nlohmann::json::parse(answer);
  m_dir.write("responses.json", all.dump());
}

std::vector<ReceivedRequest> HttpsServer::requests() const {
  std::vector<ReceivedRequest> out;
  std::string text = read_text(m_dir.path() / "requests.jsonl");
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    auto entry = nlohmann::json::parse(text.substr(start, end - start));
    ReceivedRequest request{entry["path"].get<std::string>(), {}};
    for (const auto& pair : entry["headers"]) request.headers.emplace_back(pair[0], pair[1]);
    out.push_back(std::move(request));
  }
  return out;
}

}  // namespace vexel::test
