#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vexel::test {

/// True while process `pid` exists and has not ended (a zombie has ended).
bool is_running(long pid);

/// Waits for process `pid` to end, up to a hang guard of ten seconds (a killed
/// process disappears in milliseconds); true when it has ended.
bool ends(long pid);

/// The process ids listed in `file`, one a line ("" when it is missing).
inline std::vector<long> pids_in(const std::filesystem::path& file) {
  std::vector<long> pids;
  std::ifstream in(file);
  for (long pid; in >> pid;) pids.push_back(pid);
  return pids;
}

/// The process ids a child printed: its output's lines that hold only digits.
inline std::vector<long> pids_printed(const std::string& out) {
  std::vector<long> pids;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stol(line));
  }
  return pids;
}

/// The status of a process ended by `end_as_a_host_would`: 128 + SIGTERM.
inline constexpr int k_status_ended_by_host = 128 + 15;

/// Ends process `pid` as a host that moves on would: SIGTERM on POSIX,
/// TerminateProcess on Windows. A `pid` that names no single process (0 or
/// less) is left alone.
void end_as_a_host_would(long pid);

}  // namespace vexel::test
