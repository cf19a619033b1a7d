#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/process.hpp"

extern char** environ;

namespace vexel::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait on pipes that stay open looks whether the child itself has
// ended: a process it left behind may hold them open for as long as it likes.
constexpr milliseconds k_exit_check_interval{10};
// How long a killed child is given to disappear before it is left to the
// system (one stuck in the kernel, on a hung network file system, cannot die
// before its operation returns).
constexpr milliseconds k_reap_limit{1000};

// The process groups of the children being waited for, 0 for a free slot.
// Plain data with constant initialisation: nothing is set up at start-up,
// nothing is torn down while the process ends under a worker thread that
// still uses it, and a signal handler may read it.
constexpr std::size_t k_max_children = 64;
std::atomic<pid_t> g_groups[k_max_children];
// Held while a child is started and registered, and while it is forgotten:
// end_child_processes takes it for good.
pthread_mutex_t g_children_lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> g_ended{false};

class ChildrenLock {
 public:
  ChildrenLock() { ::pthread_mutex_lock(&g_children_lock); }
  ChildrenLock(const ChildrenLock&) = delete;
  ChildrenLock& operator=(const ChildrenLock&) = delete;
  ~ChildrenLock() { ::pthread_mutex_unlock(&g_children_lock); }
};

void kill_every_group() {
  for (auto& group : g_groups) {
    if (pid_t id = group.load(); id > 0) ::kill(-id, SIGKILL);
  }
}

// A host that ends vexel with a signal ends its children too: in groups of
// their own they would not get it, and nobody would enforce their deadline.
extern "C" void end_children_and_die(int signal_number) {
  kill_every_group();
  // The handler was reset on entry (SA_RESETHAND): once it returns, the
  // signal raised again ends the process as it would have.
  ::raise(signal_number);
}

void end_children_on_termination_signals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    // Only where the signal would end the process: an ignored one (nohup) stays ignored.
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = end_children_and_die;
    handler.sa_flags = SA_RESETHAND;
    sigemptyset(&handler.sa_mask);
    ::sigaction(signal_number, &handler, nullptr);
  }
}

// The slot of a child just started; called with the children lock held.
std::optional<std::size_t> remember(pid_t group) {
  for (std::size_t slot = 0; slot < k_max_children; ++slot) {
    if (g_groups[slot].load() == 0) {
      g_groups[slot].store(group);
      return slot;
    }
  }
  return std::nullopt;
}

void forget(std::optional<std::size_t> slot) {
  ChildrenLock lock;
  if (slot) g_groups[*slot].store(0);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
  // Close-on-exec, so a child started by another thread never inherits our
  // ends. Called with the children lock held: every child is started under that
  // lock, so where pipe2 is missing (macOS) no child can start between
  // pipe() and fcntl().
  bool open() {
    int fds[2];
#if defined(__APPLE__)
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#endif
    read = fds[0];
    write = fds[1];
    return true;
  }
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
};

void set_non_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::map<std::string, std::string> set;
  for (const auto& [name, value] : overrides) set[name] = value;
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    if (!set.count(std::string(text.substr(0, text.find('='))))) env.emplace_back(text);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void sleep_for(milliseconds duration) {
  timespec pause{static_cast<time_t>(duration.count() / 1000), static_cast<long>(duration.count() % 1000) * 1000000};
  ::nanosleep(&pause, nullptr);
}

// True once the child has ended. It stays a zombie (not reaped), so its id,
// which is also its group's id, cannot pass to another process before the
// group is killed.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    int result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (result < 0 && errno == EINTR) continue;
    // An error (the child already reaped) counts as ended: nothing is left to wait for.
    return result < 0 || info.si_pid == pid;
  }
}

// Reaps the killed child; nothing when it has not gone within the limit.
std::optional<int> reap(pid_t pid) {
  const auto give_up = Clock::now() + k_reap_limit;
  milliseconds pause{1};
  for (;;) {
    int status = 0;
    pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == pid) return status;
    if (result < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= give_up) return std::nullopt;
    sleep_for(pause);
    pause = std::min(pause * 2, k_exit_check_interval);
  }
}

// One captured stream of the child.
struct Stream {
  int fd = -1;
  std::string* text = nullptr;

  // Reads what one read(2) gives; false at the end of the stream.
  bool read_some(std::size_t max_bytes) {
    char buffer[16384];
    // One byte past the cap is enough to tell that the cap was passed.
    std::size_t room = max_bytes + 1 - std::min(max_bytes + 1, text->size());
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, std::max<std::size_t>(room, 1)));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      close_fd(fd);
      return false;
    }
    text->append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  bool over(std::size_t max_bytes) const { return text->size() > max_bytes; }

  // Reads what the pipe already holds, without waiting for more.
  void drain(std::size_t max_bytes) {
    if (fd < 0) return;
    set_non_blocking(fd);
    for (;;) {
      std::size_t before = text->size();
      if (!read_some(max_bytes) || text->size() == before || over(max_bytes)) return;
    }
  }
};

// Waits for the child: feeds its input, collects its output, and stops at its
// end, its deadline or the output cap, whichever comes first.
Cutoff supervise(pid_t pid, const ProcessSpec& command, int& input_fd, Stream (&streams)[2],
                 Clock::time_point deadline) {
  std::string_view input = command.stdin_data;
  if (input_fd >= 0) set_non_blocking(input_fd);
  if (input.empty()) close_fd(input_fd);
  milliseconds pause{1};
  for (;;) {
    if (has_ended(pid)) {
      // Whatever the child wrote is in the pipes by now; a process it left
      // behind may add more, but is not waited for.
      for (Stream& stream : streams) {
        stream.drain(command.max_output_bytes);
        if (stream.over(command.max_output_bytes)) return Cutoff::output_cap;
      }
      return Cutoff::none;
    }
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds::zero()) return Cutoff::deadline;

    pollfd fds[3] = {{input_fd, POLLOUT, 0}, {streams[0].fd, POLLIN, 0}, {streams[1].fd, POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) {
      // Every pipe is closed but the child goes on: wait for its end in short
      // steps, growing from 1 ms (most children end within microseconds of
      // closing their output).
      sleep_for(std::min(pause, left));
      pause = std::min(pause * 2, k_exit_check_interval);
      continue;
    }
    int ready = ::poll(fds, 3, static_cast<int>(std::min(left, k_exit_check_interval).count()));
    if (ready < 0 && errno != EINTR) return Cutoff::deadline;  // cannot wait any more: treat it as stuck
    if (ready <= 0) continue;
    if (fds[0].fd >= 0 && fds[0].revents != 0) {
      ssize_t n = ::write(input_fd, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // Done, or the child stopped reading (its end closed: EPIPE, as SIGPIPE is ignored).
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || input.empty()) close_fd(input_fd);
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || fds[i + 1].revents == 0) continue;
      streams[i].read_some(command.max_output_bytes);
      if (streams[i].over(command.max_output_bytes)) return Cutoff::output_cap;
    }
  }
}

}  // namespace

tl::expected<ProcessResult, std::string> run_process(const ProcessSpec& child) {
  // A child that exits without reading its input must not kill us with
  // SIGPIPE. vexel ignores it from the start (prepare_standard_streams); this
  // keeps other users of the library, such as the tests, safe as well.
  ::signal(SIGPIPE, SIG_IGN);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts in a process group of its own, so that it and whatever
  // it starts can be killed together; with default signal handling and mask,
  // whatever this process changed.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argv_strings{child.program};
  argv_strings.insert(argv_strings.end(), child.args.begin(), child.args.end());
  std::vector<std::string> env_strings = child_environment(child.env);
  std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);

  end_children_on_termination_signals();
  Pipe in, out, err;
  std::optional<std::size_t> slot;
  pid_t pid = 0;
  int spawned = 0;
  {
    // Held from the pipes to the registration: end_child_processes either
    // sees this child or runs before it is started (and then holds the lock
    // for good, so it never is).
    ChildrenLock lock;
    if (!in.open() || !out.open() || (child.capture_stderr && !err.open())) {
      spawned = errno;
    } else {
      posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
      posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
      if (child.capture_stderr) {
        posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
      } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      }
      if (child.cwd) posix_spawn_file_actions_addchdir_np(&actions, child.cwd->c_str());
      spawned = ::posix_spawnp(&pid, child.program.c_str(), &actions, &attributes, argv.data(), envp.data());
      // Beyond any real need (one child at a time, plus a request per fetch
      // worker); were they all taken, this child would go uncounted.
      if (spawned == 0) slot = remember(pid);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return tl::unexpected(std::string(std::strerror(spawned)));
  const auto deadline = Clock::now() + child.deadline;

  close_fd(in.read);
  close_fd(out.write);
  close_fd(err.write);
  ProcessResult result;
  Stream streams[2] = {{out.read, &result.out}, {err.read, &result.err}};
  out.read = err.read = -1;  // owned by `streams` from here
  result.cutoff = supervise(pid, child, in.write, streams, deadline);
  for (Stream& stream : streams) close_fd(stream.fd);

  // The whole group: the child when it is still running, and whatever it
  // left behind. Forgotten before the child is reaped: until then its id,
  // and so the group's, cannot pass to another process.
  ::kill(-pid, SIGKILL);
  forget(slot);
  std::optional<int> status = reap(pid);
  if (!status) {
    if (result.cutoff == Cutoff::none) result.cutoff = Cutoff::deadline;
    result.exit_status = 128 + SIGKILL;
  } else {
    result.exit_status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
  }
  return result;
}

void end_child_processes() {
  if (g_ended.exchange(true)) return;
  // Never released: a thread that would start a child, or carry on after its
  // child was killed here, waits until the process has ended.
  ::pthread_mutex_lock(&g_children_lock);
  kill_every_group();
}

long current_process_id() { return static_cast<long>(::getpid()); }

bool process_is_running(long id) {
  if (id <= 0 || id != static_cast<long>(static_cast<pid_t>(id))) return false;
  // EPERM: it runs, as someone vexel may not signal.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace vexel::platform
