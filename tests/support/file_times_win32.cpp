/*
 * Sets a file's modification time on Windows through SetFileTime, converting the system_clock time
 * into FILETIME ticks. It throws with the system's error text if the file cannot be opened or the
 * time cannot be set.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/win32_util.hpp"
#include "support/file_times.hpp"

namespace vexel::test {

void set_modified(const std::filesystem::path& path, std::chrono::system_clock::time_point when) {
  // FILETIME counts 100-nanosecond intervals since 1601-01-01.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // The added constant shifts the tick count from system_clock's epoch to the FILETIME epoch.
  auto ticks = std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count() + 116'444'736'000'000'000;
  // FILETIME holds the 64-bit count as its low and high 32-bit halves.
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
  // FILE_WRITE_ATTRIBUTES is all SetFileTime needs. The share flags let other open handles stay
  // open, and FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too.
  platform::win32::Handle file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // The null creation and access times are left unchanged; only the write time is set.
  if (!file || !::SetFileTime(file.get(), nullptr, nullptr, &time))
    throw std::runtime_error("cannot set the modification time: " + platform::win32::last_error_text());
}

}  // namespace vexel::test
