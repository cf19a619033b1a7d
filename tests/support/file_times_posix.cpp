/*
 * Sets the modification time by converting the system_clock time to file_clock.
 */
#include "support/file_times.hpp"

namespace vexel::test {

void set_modified(const std::filesystem::path& path, std::chrono::system_clock::time_point when) {
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

}  // namespace vexel::test
