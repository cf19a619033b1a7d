#include <optional>

#include "platform/executable.hpp"
#include "platform/path.hpp"
#include "platform/shell_words.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {
namespace {

// The path Windows knows the program file by, whatever name started it (a
// link, a short 8.3 name), without the "\\?\" prefix that form carries.
std::optional<std::wstring> final_path(const std::wstring& path) {
  win32::Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length);
  }
  if (final.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + final.substr(8);
  if (final.starts_with(L"\\\\?\\")) return final.substr(4);
  return final;
}

}  // namespace

tl::expected<std::filesystem::path, std::string> current_executable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return tl::unexpected(win32::last_error_text());
    // A full buffer may hold a cut name: ask again with more room.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return tl::unexpected(win32::error_text(ERROR_FILENAME_EXCED_RANGE));
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(final_path(path).value_or(path));
}

std::string executable_file_name(std::string_view program) { return std::string(program) + ".exe"; }

std::string shell_command(const std::filesystem::path& executable) {
  // Double quotes keep the backslashes and blanks of a Windows path whole
  // under both cmd and a POSIX shell; no Windows file name holds a quote.
  return "\"" + path_to_utf8(executable) + "\"";
}

std::optional<std::vector<std::string>> shell_words(std::string_view command) {
  return split_shell_words(command, Backslash::literal);
}

}  // namespace vexel::platform
