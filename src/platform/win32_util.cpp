/*
 * Converts text between UTF-8 and the UTF-16 that wide Windows functions take, turns error codes
 * into messages, and finds functions in system DLLs.
 */
#include "platform/win32_util.hpp"

#include "text/unicode.hpp"

namespace vexel::platform::win32 {

std::wstring wide(std::string_view text) {
  std::u16string utf16 = utf16_from_utf8(text);
  // Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(std::wstring_view text) {
  return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message;
  // length counts wide characters, so the message is a view of that many. The buffer
  // FormatMessageW allocated is freed whether or not a message came back.
  if (length > 0 && buffer != nullptr) message = narrow(std::wstring_view(buffer, length));
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's messages end with a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  // A code with no system message still gets its number, as "unknown error (os error N)".
  if (message.empty()) message = "unknown error";
  return message + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() { return error_text(::GetLastError()); }

FARPROC system_function(const wchar_t* dll, const char* name) {
  HMODULE module = ::GetModuleHandleW(dll);
  // A DLL already in the process is used as it is; otherwise it is loaded from System32 only.
  if (module == nullptr) module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

}  // namespace vexel::platform::win32
