/*
 * Detects Wine by asking whether the already-loaded ntdll.dll exports wine_get_version.
 */
#include <windows.h>

#include "support/windows.hpp"

namespace vexel::test {

bool running_under_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vexel::test
