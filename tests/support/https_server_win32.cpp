#include <winsock2.h>
// winsock2.h must come before windows.h.
#include <windows.h>

#include <functional>
#include <stdexcept>

#include "platform/http.hpp"
#include "platform/path.hpp"
#include "platform/win32_util.hpp"
#include "platform/windows_command_line.hpp"
#include "support/https_server.hpp"
#include "support/scoped_env.hpp"
#include "support/windows.hpp"

#ifndef VEXEL_TEST_SUPPORT_DIR
#error "VEXEL_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace vexel::test {
namespace {

using platform::win32::wide;

// Under Wine the server is the host's Python, a Unix program: it reads Unix
// paths, and Wine gives it neither pipes nor a handle to wait on or end it.
// The test process listens on a port of its own instead; the server connects
// there, says its port and serves until that connection closes, which also
// happens when the test process ends for any reason.
std::string unix_path(const std::filesystem::path& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = to_unix != nullptr ? to_unix(path.c_str()) : nullptr;
  if (name == nullptr) throw std::runtime_error("no Unix path for " + platform::path_to_utf8(path));
  std::string text = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return text;
}

// The interpreter and how it names files: the host's under Wine, else one on PATH.
std::wstring python(std::function<std::string(const std::filesystem::path&)>& name_of) {
  if (running_under_wine()) {
    name_of = unix_path;
    using ToDos = wchar_t*(CDECL*)(const char*);
    auto to_dos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    wchar_t* name = to_dos != nullptr ? to_dos("/usr/bin/python3") : nullptr;
    if (name == nullptr) throw std::runtime_error("no /usr/bin/python3 under Wine");
    std::wstring text = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
  }
  name_of = [](const std::filesystem::path& path) { return platform::path_to_utf8(path); };
  wchar_t found[MAX_PATH];
  for (const wchar_t* program : {L"python3.exe", L"python.exe"})
    if (::SearchPathW(nullptr, program, nullptr, MAX_PATH, found, nullptr) > 0) return found;
  throw std::runtime_error("no python on PATH for the test HTTPS server");
}

// Waits at most 30 seconds for `socket` to become readable.
bool readable(SOCKET socket) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval limit{30, 0};
  return ::select(0, &set, nullptr, nullptr, &limit) == 1;
}

}  // namespace

struct HttpsServer::Running {
  SOCKET control;
  ~Running() { ::closesocket(control); }
};

HttpsServer::HttpsServer() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
  write_responses();

  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot listen for the test HTTPS server");

  std::function<std::string(const std::filesystem::path&)> name_of;
  std::wstring interpreter = python(name_of);
  std::wstring command = wide(platform::windows_command_line(
      "python3", {std::string(VEXEL_TEST_SUPPORT_DIR) + "/https_server.py", name_of(cert_file()),
                  name_of(m_dir.path() / "key.pem"), name_of(m_dir.path()), "--make-cert", "--control",
                  std::to_string(ntohs(address.sin_port))}));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
    ::closesocket(listener);
    throw std::runtime_error("cannot start the test HTTPS server: " + platform::win32::last_error_text());
  }
  if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);

  SOCKET control = readable(listener) ? ::accept(listener, nullptr, nullptr) : INVALID_SOCKET;
  ::closesocket(listener);
  if (control == INVALID_SOCKET) throw std::runtime_error("the test HTTPS server did not start");
  m_running.reset(new Running{control});
  std::string line;
  char c;
  while (readable(control) && ::recv(control, &c, 1, 0) == 1 && c != '\n') line += c;
  if (line.empty()) throw std::runtime_error("the test HTTPS server did not say its port");
  m_port = std::stoi(line);

  // Wine reads the host's CA bundle into every process, and sets up its TLS
  // library, at the first handshake, which can then take longer than the
  // 1.5 seconds a request may: done once here, ahead of what tests measure.
  ScopedEnv trust("SSL_CERT_FILE", platform::path_to_utf8(cert_file()));
  auto warmed =
      platform::http_get({.url = base_url() + "/warm-up", .headers = {}, .timeout = std::chrono::seconds(30)});
  if (!warmed || warmed->status != 204)
    throw std::runtime_error("the test HTTPS server did not answer: " +
                             (warmed ? "a status of " + std::to_string(warmed->status) : warmed.error()));
}

HttpsServer::~HttpsServer() = default;

std::string HttpsServer::base_url() const { return "https://localhost:" + std::to_string(m_port); }

}  // namespace vexel::test
