#pragma once

#include <filesystem>
#include <vector>

namespace vexel::test {

/// True while process `pid` exists and has not ended (a zombie has ended).
bool is_running(long pid);

/// Waits for process `pid` to end, up to a hang guard of ten seconds (a killed
/// process disappears in milliseconds); true when it has ended.
bool ends(long pid);

/// The process ids listed in `file`, one a line ("" when it is missing).
std::vector<long> pids_in(const std::filesystem::path& file);

/// The status of a process ended by `end_as_a_host_would`: 128 + SIGTERM.
inline constexpr int k_status_ended_by_host = 128 + 15;

/// Ends process `pid` as a host that moves on would: SIGTERM on POSIX,
/// TerminateProcess on Windows.
void end_as_a_host_would(long pid);

}  // namespace vexel::test
