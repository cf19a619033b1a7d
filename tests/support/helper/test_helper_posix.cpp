/*
 * Implements the helper's system layer with POSIX calls and provides main, which hands run the
 * arguments after the program's name. Writes and the input read retry on EINTR and stop quietly at
 * any other failure or at the end. The sleeper is a forked child of this process, so wait_for can
 * reap it with waitpid.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "support/helper/test_helper.hpp"

extern char** environ;

namespace vexel::test::helper {
namespace {

// Loops because write may take fewer bytes than asked. A zero or failed write other than EINTR
// ends the loop and drops the rest.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void write_out(std::string_view bytes) { write_all(STDOUT_FILENO, bytes); }
void write_err(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }
void close_out() { ::close(STDOUT_FILENO); }

std::string read_in() {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::string current_directory() {
  // getcwd fills a 4096-byte buffer and the string is cut at the first NUL. Any failure, such as a
  // longer path, gives "".
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return "";
  path.resize(path.find('\0'));
  return path;
}

long own_id() { return static_cast<long>(::getpid()); }

void sleep_for_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void stop_self() {
  // Raising again after each continue stops the process again, so it never goes on.
  for (;;) ::raise(SIGSTOP);
}

// The child sleeps and then leaves through _exit, which skips the exit handlers and stdio flushing
// it inherited. A failed fork returns 0.
long start_sleeper(unsigned ms) {
  pid_t child = ::fork();
  if (child == 0) {
    sleep_for_ms(ms);
    ::_exit(0);
  }
  return child > 0 ? static_cast<long>(child) : 0;
}

void wait_for(long sleeper) {
  while (::waitpid(static_cast<pid_t>(sleeper), nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace vexel::test::helper

int main(int argc, char** argv) { return vexel::test::helper::run(std::vector<std::string>(argv + 1, argv + argc)); }
