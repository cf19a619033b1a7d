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

}  // namespace vexel::test
