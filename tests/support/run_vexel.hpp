#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexel::test {

/// Where a program comes from: the build, which a cross build runs through its
/// emulator, or this machine (a shell).
enum class ProgramOrigin { build, host };

struct RunOptions {
  std::vector<std::string> args{};
  /// The program to run in place of the built binary (a copy of it, say).
  std::filesystem::path program{};
  ProgramOrigin origin = ProgramOrigin::build;
  std::string stdin_text{};
  /// Keep the write end of stdin open after writing (a host that never closes it).
  bool keep_stdin_open = false;
  /// Standard input is this file (such as /dev/zero) rather than `stdin_text`.
  std::filesystem::path stdin_file{};
  /// No standard input at all: a closed descriptor (Windows: no handle).
  bool no_stdin = false;
  /// Variables to set (a value) or unset (nothing) on top of the test's own environment.
  /// HOME, CLAUDE_HOME, USERPROFILE, VEXEL_LOG, NO_COLOR, STARSHIP_CONFIG and
  /// VEXEL_API_BASE_URL (and LOCALAPPDATA, XDG_CACHE_HOME) are unset unless given here, so the user's files never leak
  /// in.
  std::map<std::string, std::optional<std::string>> env{};
  std::filesystem::path cwd{};
  /// The largest file the child may write, in bytes (POSIX only). The child
  /// starts with SIGXFSZ's default action, as a host starts it: vexel must make
  /// a write beyond the limit fail as on a full disk itself.
  std::optional<std::size_t> max_file_bytes{};
  /// Standard output is a pipe whose reader has gone before the child starts:
  /// every write to it fails as for a reader that went away.
  bool stdout_reader_gone = false;
  /// Standard output is this file (such as /dev/full) rather than a pipe.
  std::filesystem::path stdout_file{};
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  bool killed = false;  ///< still running after the hang guard and killed
};

/// Runs the built `vexel` binary (through the emulator of a cross build, see
/// test_emulator.hpp) and collects what it wrote.
RunResult run_vexel(const RunOptions& options);

}  // namespace vexel::test
