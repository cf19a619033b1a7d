#include <optional>
#include <system_error>

#include "platform/env.hpp"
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

tl::expected<std::filesystem::path, std::string> user_program_path(const std::filesystem::path&) {
  std::optional<std::string> local_app_data = env_var("LOCALAPPDATA");
  // An empty value would make the path relative to wherever the command runs.
  if (!local_app_data || local_app_data->empty()) return tl::unexpected(std::string("LOCALAPPDATA is not set"));
  return path_from_utf8(*local_app_data) / "Programs" / "vexel" / "vexel.exe";
}

std::optional<std::filesystem::path> find_program(std::string_view program) {
  std::optional<std::string> path = env_var("PATH");
  if (!path || program.empty()) return std::nullopt;
  std::string_view folders = *path;
  for (;;) {
    std::size_t semicolon = folders.find(';');
    std::string_view folder = folders.substr(0, semicolon);
    if (!folder.empty()) {
      for (std::string_view suffix : {"", ".exe", ".cmd"}) {
        std::filesystem::path candidate =
            path_from_utf8(folder) / path_from_utf8(std::string(program) + std::string(suffix));
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
      }
    }
    if (semicolon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(semicolon + 1);
  }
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
