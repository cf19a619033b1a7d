#if defined(__APPLE__)
#include <mach-o/dyld.h>  // _NSGetExecutablePath
#endif
#if !defined(__APPLE__)
#include <sys/auxv.h>  // getauxval
#endif
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/env.hpp"
#include "platform/executable.hpp"
#include "platform/path.hpp"
#include "platform/shell_words.hpp"

namespace vexel::platform {
namespace {

std::string os_error(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

tl::expected<std::filesystem::path, std::string> current_executable() {
#if defined(__APPLE__)
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> given(size + 1, '\0');
  if (_NSGetExecutablePath(given.data(), &size) != 0) return tl::unexpected(std::string("path too long"));
  // The path the program was started by, which may hold links and "..".
  char resolved[PATH_MAX];
  if (::realpath(given.data(), resolved) == nullptr) return tl::unexpected(os_error(errno));
  return std::filesystem::path(resolved);
#else
  // The kernel's own record of the file, whatever name or link started it.
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length < 0) {
    int error = errno;
    // Without /proc (a bare chroot, a minimal container) the name the program
    // was started by is still known, relative to the folder it started in.
    auto* started_as = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (started_as != nullptr && ::realpath(started_as, buffer) != nullptr) return std::filesystem::path(buffer);
    return tl::unexpected(os_error(error));
  }
  if (static_cast<std::size_t>(length) == sizeof buffer) return tl::unexpected(os_error(ENAMETOOLONG));
  std::filesystem::path path(std::string(buffer, static_cast<std::size_t>(length)));
  // A program file replaced or deleted while it runs reads "<path> (deleted)":
  // that path names nothing, or a newer file.
  constexpr std::string_view k_deleted = " (deleted)";
  if (path.native().ends_with(k_deleted) && ::access(path.c_str(), F_OK) != 0)
    return tl::unexpected(std::string("the running program file has been deleted or replaced"));
  return path;
#endif
}

tl::expected<std::filesystem::path, std::string> user_program_path(const std::filesystem::path& home) {
  return home / ".local" / "bin" / "vexel";
}

std::optional<std::filesystem::path> find_program(std::string_view program) {
  std::optional<std::string> path = env_var("PATH");
  if (!path || program.empty()) return std::nullopt;
  std::string_view folders = *path;
  for (;;) {
    std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    // An empty entry is the working folder, as the shell takes it.
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) {
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return std::filesystem::path(candidate);
    }
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

std::string executable_file_name(std::string_view program) { return std::string(program); }

std::string shell_command(const std::filesystem::path& executable) {
  const std::string path = path_to_utf8(executable);
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._+-,:@%=").find(c) != std::string_view::npos;
  };
  if (!path.empty() && std::all_of(path.begin(), path.end(), plain)) return path;
  // Single quotes keep blanks and shell characters part of the path; a quote
  // inside ends them, is escaped, and starts them again.
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::vector<std::string>> shell_words(std::string_view command) {
  return split_shell_words(command, Backslash::escape);
}

}  // namespace vexel::platform
