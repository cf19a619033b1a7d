#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace vexel::platform {

/// A child process to run to completion.
struct ProcessSpec {
  std::string program{};                       ///< looked up on PATH unless it holds a separator
  std::vector<std::string> args{};             ///< passed as they are, never through a shell
  std::optional<std::filesystem::path> cwd{};  ///< the parent's working directory when absent
  /// Set in the child on top of the inherited environment (a later entry wins).
  std::vector<std::pair<std::string, std::string>> env{};
  std::string stdin_data{};     ///< written to the child's standard input, which is then closed
  bool capture_stderr = false;  ///< otherwise standard error is discarded
};

struct ProcessResult {
  int exit_status = 0;  ///< the exit code; 128 + the signal number when a signal ended it
  std::string out;
  std::string err;
};

/// Runs the child and waits for it without a time limit. The error text says
/// why it could not be started (for example when the program is not installed).
/// Safe to call from several threads at once.
tl::expected<ProcessResult, std::string> run_process(const ProcessSpec& child);

/// The id of this process.
long current_process_id();

}  // namespace vexel::platform
