#include <windows.h>

#include <cstdlib>

#include "platform/win32_util.hpp"
#include "support/scoped_env.hpp"

namespace vexel::test {

// The process environment that GetEnvironmentVariableW reads and children
// inherit, in UTF-16; the C runtime's own copy is kept in step for the few
// tests that read it with getenv.
std::optional<std::string> get_env(const std::string& name) {
  std::wstring wide_name = platform::win32::wide(name);
  ::SetLastError(ERROR_SUCCESS);
  DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
  return platform::win32::narrow(value);
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
  std::wstring wide_name = platform::win32::wide(name);
  ::SetEnvironmentVariableW(wide_name.c_str(), value ? platform::win32::wide(*value).c_str() : nullptr);
  // The C runtime cannot hold an empty value: "NAME=" removes the variable there.
  ::_wputenv((wide_name + L"=" + (value ? platform::win32::wide(*value) : L"")).c_str());
  if (value && value->empty()) ::SetEnvironmentVariableW(wide_name.c_str(), L"");
}

}  // namespace vexel::test
