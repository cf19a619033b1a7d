/*
 * Starts the server on POSIX. It makes a key and a self-signed certificate with openssl and writes
 * the initial answers. It then forks python3 to run https_server.py with the certificate, the key
 * and the folder, and reads the port from the first line the child prints. Running owns the
 * child's pid and kills and reaps it when the server is destroyed.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "platform/process.hpp"
#include "support/https_server.hpp"

#ifndef VEXEL_TEST_SUPPORT_DIR
#error "VEXEL_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace vexel::test {

struct HttpsServer::Running {
  pid_t pid;
  ~Running() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

HttpsServer::HttpsServer() {
  auto made = platform::run_process(
      {.program = "openssl",
       .args = {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                (m_dir.path() / "key.pem").string(), "-out", cert_file().string()},
       // A hang guard on a machine that may be busy, not a speed check.
       .deadline = std::chrono::seconds(30)});
  // A failure to run openssl and a nonzero status both throw before any server is started.
  if (!made || made->exit_status != 0) throw std::runtime_error("openssl could not make a certificate");
  // responses.json exists before the server process starts.
  write_responses();

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::string script = std::string(VEXEL_TEST_SUPPORT_DIR) + "/https_server.py";
  std::string cert = cert_file().string(), key = (m_dir.path() / "key.pem").string(), dir = m_dir.path().string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // The distribution's interpreter when there is one: version-manager shims start slowly.
    ::execl("/usr/bin/python3", "python3", script.c_str(), cert.c_str(), key.c_str(), dir.c_str(), nullptr);
    ::execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), dir.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  // Set before the port is read, so if a throw below ends the constructor, destroying m_running
  // still kills the child.
  if (pid > 0) m_running.reset(new Running{pid});
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // Empty when the child closed its output without a line, as happens when both execs fail and it
  // exits 127.
  if (line.empty()) throw std::runtime_error("the test HTTPS server did not start");
  // std::stoi throws when the line does not start with a number.
  m_port = std::stoi(line);
}

HttpsServer::~HttpsServer() = default;

std::string HttpsServer::base_url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

}  // namespace vexel::test
