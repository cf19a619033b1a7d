#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexel::test {

struct RunOptions {
  std::vector<std::string> args{};
  /// The program to run in place of the built binary (a copy of it, say).
  std::filesystem::path program{};
  std::string stdin_text{};
  /// Keep the write end of stdin open after writing (a host that never closes it).
  bool keep_stdin_open = false;
  /// Variables to set (a value) or unset (nothing) on top of the test's own environment.
  /// HOME, CLAUDE_HOME, USERPROFILE, VEXEL_LOG, NO_COLOR, STARSHIP_CONFIG and
  /// VEXEL_API_BASE_URL are unset unless given here, so the user's files never leak in.
  std::map<std::string, std::optional<std::string>> env{};
  std::filesystem::path cwd{};
  /// The largest file the child may write, in bytes: a write beyond it fails
  /// as on a full disk (EFBIG, with SIGXFSZ ignored).
  std::optional<std::size_t> max_file_bytes{};
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  bool killed = false;  ///< still running after the hang guard and killed
};

/// Runs the built `vexel` binary and collects what it wrote.
RunResult run_vexel(const RunOptions& options);

}  // namespace vexel::test
