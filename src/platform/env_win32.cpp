#include "platform/env.hpp"
#include "platform/path.hpp"
#include "platform/win32_util.hpp"
#include "text/unicode.hpp"

namespace vexel::platform {
namespace {

// The variable's UTF-16 value straight from the process environment (the C
// runtime's copy holds it in the ANSI code page); nothing when it is unset.
std::optional<std::wstring> wide_value(const char* name) {
  std::wstring wide_name = win32::wide(name);
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();
    }
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // the size asked for, terminating NUL included
  }
}

}  // namespace

std::optional<std::string> env_var(const char* name) {
  std::optional<std::wstring> value = wide_value(name);
  if (!value) return std::nullopt;
  std::string text = win32::narrow(*value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

bool env_var_is_set(const char* name) { return wide_value(name).has_value(); }

std::optional<std::filesystem::path> vexel_cache_folder() {
  auto local = env_var("LOCALAPPDATA");
  if (!local) return std::nullopt;
  std::filesystem::path folder = path_from_utf8(*local);
  if (!folder.is_absolute()) return std::nullopt;
  return folder / "vexel";
}

}  // namespace vexel::platform
