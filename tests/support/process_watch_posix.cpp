#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.hpp"
#include "support/process_watch.hpp"

namespace vexel::test {
namespace {

// The one-letter state of a process as ps shows it ("S", "Z", "T"...); ""
// when there is no such process.
std::string state_of(long pid) {
  // /proc where there is one, else ps (macOS).
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (stat) {
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t after_name = text.rfind(')');
    return after_name == std::string::npos || after_name + 2 >= text.size() ? "" : text.substr(after_name + 2, 1);
  }
  auto ps = platform::run_process({.program = "ps", .args = {"-o", "stat=", "-p", std::to_string(pid)}});
  if (!ps || ps->exit_status != 0 || ps->out.empty()) return "";
  return ps->out.substr(ps->out.find_first_not_of(' '), 1);
}

}  // namespace

bool is_running(long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  std::string state = state_of(pid);
  return !state.empty() && state != "Z" && state != "X";
}

bool ends(long pid) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (is_running(pid)) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void end_as_a_host_would(long pid) {
  // Not 0 or -1, which a process that never started leaves behind: kill(2)
  // would take them for this process group, or for every process there is.
  if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // namespace vexel::test
