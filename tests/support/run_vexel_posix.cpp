/*
 * Runs the vexel binary or another program in a forked child wired to three close-on-exec pipes,
 * feeds it standard input and collects standard output and error until both close or the hang
 * guard fires. child_environment builds the child's environment from this process's own; make_pipe
 * supplies the pipes. The parent closes its copies of the child's ends, writes stdin, polls both
 * output pipes, then reaps the child for its status.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "support/run_vexel.hpp"
#include "test_emulator.hpp"

extern char** environ;

namespace vexel::test {
namespace {

// A hang guard, not a speed check: a healthy run ends in milliseconds.
constexpr auto k_hang_guard = std::chrono::seconds(20);

// Every scrubbed name starts unset; the options' entries then replace or add to them, so a test
// can give one of them a value again.
std::vector<std::string> child_environment(const RunOptions& options) {
  std::map<std::string, std::optional<std::string>> overrides{{"HOME", std::nullopt},
                                                              {"CLAUDE_HOME", std::nullopt},
                                                              {"USERPROFILE", std::nullopt},
                                                              {"VEXEL_LOG", std::nullopt},
                                                              {"NO_COLOR", std::nullopt},
                                                              {"STARSHIP_CONFIG", std::nullopt},
                                                              {"VEXEL_API_BASE_URL", std::nullopt},
                                                              {"LOCALAPPDATA", std::nullopt},
                                                              {"XDG_CACHE_HOME", std::nullopt}};
  for (const auto& [name, value] : options.env) overrides[name] = value;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // An entry is dropped when its name (the text before the first '=') is in overrides at all,
    // set or unset; the set ones are appended below, so each name appears once. With env {"HOME":
    // "/tmp/h"}, this process's HOME is dropped and HOME=/tmp/h is appended.
    if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : overrides)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

// A pipe whose ends close on exec; macOS has no pipe2, and the tests start
// nothing else while they make one.
bool make_pipe(int fds[2]) {
#if defined(__APPLE__)
  return ::pipe(fds) == 0 && ::fcntl(fds[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) == 0;
#else
  return ::pipe2(fds, O_CLOEXEC) == 0;
#endif
}

}  // namespace

RunResult run_vexel(const RunOptions& options) {
  int in[2], out[2], err[2];
  // When a pipe cannot be made, the default RunResult (status -1, nothing captured) comes back.
  if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) return {};

  std::vector<std::string> args;
  // For a build run argv starts with k_emulator's words and the program follows them, so execve
  // below runs argv[0].
  if (options.origin == ProgramOrigin::build) args = k_emulator;
  args.push_back(options.program.empty() ? std::string(VEXEL_BINARY) : options.program.string());
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // argv and envp point into args and env, which must stay alive until execve; both live until the
  // function returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // With stdout going to a file or to a gone reader, nothing is captured; this flag also decides
  // whether poll watches out[0].
  const bool capture_stdout = !options.stdout_reader_gone && options.stdout_file.empty();
  // No reader left at all, so the child's first write meets a broken pipe.
  if (!capture_stdout) ::close(out[0]);

  // Status 127 from any failed step in the child, as a shell reports a command it could not run.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The pipe ends close on exec, so after these dup2 calls only descriptors 0, 1 and 2 reach the
    // program; a stdin file replaces the pipe on 0.
    if (!options.stdin_file.empty()) {
      int file = ::open(options.stdin_file.c_str(), O_RDONLY);
      if (file < 0 || ::dup2(file, 0) < 0) ::_exit(127);
    }
    // no_stdin wins over both stdin_text and stdin_file: descriptor 0 is closed outright.
    if (options.no_stdin) ::close(0);
    if (!options.stdout_file.empty()) {
      int file = ::open(options.stdout_file.c_str(), O_WRONLY);
      if (file < 0 || ::dup2(file, 1) < 0) ::_exit(127);
    }
    // As a real host starts it: with default actions for SIGPIPE and SIGXFSZ, not the ones
    // this test process chose (ignored dispositions survive exec).
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(127);
    if (options.max_file_bytes) {
      // Soft and hard limits are both set to the byte count, so the child cannot raise its own
      // limit.
      rlimit limit{*options.max_file_bytes, *options.max_file_bytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  ::signal(SIGPIPE, SIG_IGN);
  // SIGPIPE is ignored just above, so a child that exits without reading makes write fail with
  // EPIPE rather than end the test; the loop stops at the first failed or empty write and drops
  // what is left.
  std::string_view pending = options.stdin_text;
  while (!pending.empty()) {
    ssize_t n = ::write(in[1], pending.data(), pending.size());
    if (n <= 0) break;
    pending.remove_prefix(static_cast<std::size_t>(n));
  }
  // With keep_stdin_open the write end stays open until output is collected, so the child never
  // sees the end of its input while it runs.
  if (!options.keep_stdin_open) ::close(in[1]);

  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + k_hang_guard;
  // A negative fd makes poll skip that slot, so without capture only stderr is watched;
  // open_streams counts the slots still open.
  pollfd fds[2] = {{capture_stdout ? out[0] : -1, POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_streams = capture_stdout ? 2 : 1;
  while (open_streams > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Past the deadline the child is killed and reading stops; whatever was read so far stays in
    // the result.
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.killed = true;
      break;
    }
    // EINTR just retries; any other poll error ends collection early.
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable so that the read returning 0 closes the stream: when the child
      // and any process holding its pipes have ended, each pipe gets one last read of 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  // Closed only now, after output is collected, so the child saw an open stdin for the whole run.
  if (options.keep_stdin_open) ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal reports 128 plus the signal's number, as shells do: the guard's
  // SIGKILL gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace vexel::test
