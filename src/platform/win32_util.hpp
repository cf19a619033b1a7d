#pragma once

// Helpers shared by the *_win32.cpp files (Windows only).

#include <windows.h>

#include <string>
#include <string_view>

namespace vexel::platform::win32 {

/// UTF-8 text (lone surrogates written as utf8_from_utf16 writes them
/// included) as the UTF-16 text every wide Windows function takes.
std::wstring wide(std::string_view text);

/// UTF-16 text as UTF-8; a lone surrogate gives text that is not valid UTF-8.
std::string narrow(std::wstring_view text);

/// The system's message for an error code, as "Access is denied. (os error 5)".
std::string error_text(DWORD code);

/// `error_text` of GetLastError().
std::string last_error_text();

/// A kernel handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : m_handle(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  HANDLE get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  HANDLE release() {
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (m_handle != nullptr) ::CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle = nullptr;
};

/// A function of a system DLL, loaded from the System32 folder only (never
/// from the program's folder or the working directory) the first time it is
/// asked for. Importing such a DLL instead would load it at the start of every
/// run, and every DLL loaded at start costs each status-line refresh dearly.
/// Null when the DLL or the function is missing.
FARPROC system_function(const wchar_t* dll, const char* name);

template <class Function>
Function* system_function(const wchar_t* dll, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(system_function(dll, name)));
}

}  // namespace vexel::platform::win32
