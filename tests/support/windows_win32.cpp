#include <windows.h>

#include "platform/path.hpp"
#include "support/windows.hpp"

#ifndef VEXEL_TEST_HELPER
#error "VEXEL_TEST_HELPER must name the test helper program"
#endif

namespace vexel::test {

std::filesystem::path test_helper() { return platform::path_from_utf8(VEXEL_TEST_HELPER); }

bool running_under_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vexel::test
