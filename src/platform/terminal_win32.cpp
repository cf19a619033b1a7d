#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {
namespace {

// A real console, not a file, a pipe or NUL (a character device too, which
// _isatty also calls a terminal).
bool is_console(HANDLE handle, DWORD* mode = nullptr) {
  DWORD ignored = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, mode != nullptr ? mode : &ignored);
}

// What the run changed on the console, put back at exit: the console belongs
// to the shell that started vexel.
struct SavedConsole {
  HANDLE output = nullptr;
  DWORD output_mode = 0;
  HANDLE error = nullptr;
  DWORD error_mode = 0;
  UINT code_page = 0;
};
SavedConsole g_saved;

void restore_console() {
  if (g_saved.error != nullptr) ::SetConsoleMode(g_saved.error, g_saved.error_mode);
  if (g_saved.output != nullptr) ::SetConsoleMode(g_saved.output, g_saved.output_mode);
  if (g_saved.code_page != 0) ::SetConsoleOutputCP(g_saved.code_page);
}

void enable_escape_sequences(HANDLE handle, HANDLE& saved, DWORD& saved_mode) {
  DWORD mode = 0;
  if (!is_console(handle, &mode)) return;
  saved = handle;
  saved_mode = mode;
  ::SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace

void prepare_standard_streams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  enable_escape_sequences(::GetStdHandle(STD_OUTPUT_HANDLE), g_saved.output, g_saved.output_mode);
  enable_escape_sequences(::GetStdHandle(STD_ERROR_HANDLE), g_saved.error, g_saved.error_mode);
  if (g_saved.output == nullptr && g_saved.error == nullptr) return;
  // Diagnostics reach the console through the C runtime as UTF-8 bytes.
  g_saved.code_page = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  std::atexit(restore_console);
}

tl::expected<void, std::string> write_standard_output(std::string_view text) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE)
    return tl::unexpected(win32::error_text(ERROR_INVALID_HANDLE));
  if (is_console(output)) {
    // UTF-16 to a console, whatever its code page and Windows version.
    std::wstring wide = win32::wide(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!::WriteConsoleW(output, rest.data(), static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384)), &written,
                           nullptr))
        return tl::unexpected(win32::last_error_text());
      rest.remove_prefix(written);
    }
    return {};
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteFile(output, text.data(), static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20)), &written,
                     nullptr)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) return tl::unexpected(std::string(k_reader_gone));
      return tl::unexpected(win32::error_text(error));
    }
    text.remove_prefix(written);
  }
  return {};
}

bool stdin_is_terminal() { return is_console(::GetStdHandle(STD_INPUT_HANDLE)); }

}  // namespace vexel::platform
