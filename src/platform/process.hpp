#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace vexel::platform {

/// A child process to run to completion, within a deadline and an output cap.
struct ProcessSpec {
  std::string program{};                       ///< looked up on PATH unless it holds a separator
  std::vector<std::string> args{};             ///< passed as they are, never through a shell
  std::optional<std::filesystem::path> cwd{};  ///< the parent's working directory when absent
  /// Set in the child on top of the inherited environment (a later entry wins).
  std::vector<std::pair<std::string, std::string>> env{};
  std::string stdin_data{};     ///< written to the child's standard input, which is then closed
  bool capture_stderr = false;  ///< otherwise standard error is discarded
  /// How long the child may run, counted from its start. When it passes, the
  /// child and everything it started are killed.
  std::chrono::milliseconds deadline{2000};
  /// The most read from each captured stream. A child that writes more is
  /// killed with everything it started.
  std::size_t max_output_bytes = 64 << 10;
};

/// Why a child did not run to its own end.
enum class Cutoff {
  none,        ///< it ended by itself; `exit_status` says how
  deadline,    ///< still running when its deadline passed
  output_cap,  ///< wrote more than `max_output_bytes` to a captured stream
};

struct ProcessResult {
  int exit_status = 0;  ///< the exit code; 128 + the signal number when a signal ended it
  std::string out;      ///< at most `max_output_bytes` + 1 bytes
  std::string err;
  Cutoff cutoff = Cutoff::none;  ///< anything but none is a failed child, whatever `exit_status` says

  /// True when the child ended by itself with status 0.
  bool succeeded() const { return cutoff == Cutoff::none && exit_status == 0; }
};

/// Runs the child and waits for it, feeding its input and collecting its
/// output at once, so neither side can wait on the other.
///
/// The child runs in a group of its own (POSIX: a new process group; Windows:
/// a job object), so that it and every process it starts can be killed
/// together; a process that leaves the group on purpose (a new session, a
/// breakaway job) is beyond reach. The group is killed:
/// - when the deadline passes: the result has `Cutoff::deadline`;
/// - when a captured stream delivers more than `max_output_bytes`: the result
///   has `Cutoff::output_cap`;
/// - as soon as the child itself has ended: what its streams already hold is
///   read (within the cap) and the rest of the group is killed, so a process
///   it left behind holding its output can neither delay the caller nor
///   outlive it.
/// A stopped child (SIGSTOP) is killed like a running one. The call returns
/// soon after the deadline whatever the child does.
///
/// The error text says why the child could not be started (for example when
/// the program is not installed). Safe to call from several threads at once.
tl::expected<ProcessResult, std::string> run_process(const ProcessSpec& child);

/// Kills every child `run_process` is still waiting for, in any thread, with
/// all the processes each started: an abandoned worker thread's request must
/// not outlive the program. Call it on the way out of the process, after the
/// last child of the main thread; afterwards `run_process` starts nothing more
/// and never returns, so no thread can start a child the sweep has missed or
/// carry on while the process ends. Calls after the first do nothing.
///
/// A process ended from outside takes its children with it as well: POSIX,
/// once a child has been started, SIGTERM, SIGINT and SIGHUP (unless ignored)
/// kill every group still waited for before they end the process; Windows, a
/// job object that kills its processes when its last handle closes does it.
void end_child_processes();

/// The id of this process.
long current_process_id();

/// Whether a process with the id `id` runs now (one of another user's counts;
/// an id out of range never does).
bool process_is_running(long id);

}  // namespace vexel::platform
