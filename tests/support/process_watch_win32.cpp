/*
 * Checks, waits for and ends a test's child process by id, each call through a handle opened just
 * for it; a process that cannot be opened counts as not running and as already ended.
 */
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/win32_util.hpp"
#include "support/process_watch.hpp"

namespace vexel::test {

bool is_running(long pid) {
  platform::win32::Handle process(
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  // A zero-timeout wait gives WAIT_TIMEOUT only while the process has not ended.
  return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

bool ends(long pid) {
  platform::win32::Handle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // Waits at most ten seconds for the process to end.
  return !process || ::WaitForSingleObject(process.get(), 10000) == WAIT_OBJECT_0;
}

void end_as_a_host_would(long pid) {
  platform::win32::Handle process(::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
  if (process) ::TerminateProcess(process.get(), k_status_ended_by_host);
}

}  // namespace vexel::test
