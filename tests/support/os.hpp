#pragma once

// What differs between the systems the tests run on, in one place.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "test_emulator.hpp"

namespace vexel::test {

#ifdef _WIN32
inline constexpr std::string_view k_executable_suffix = ".exe";
inline constexpr const char* k_null_device = "NUL";
#else
inline constexpr std::string_view k_executable_suffix = "";
inline constexpr const char* k_null_device = "/dev/null";
#endif

// How the HTTPS client words two failures: curl on POSIX, WinHTTP on Windows.
#ifdef _WIN32
inline constexpr std::string_view k_untrusted_certificate = "TLS handshake or certificate check failed: ";
inline constexpr std::string_view k_request_timed_out = "The operation timed out";
#else
inline constexpr std::string_view k_untrusted_certificate = "curl: (60) SSL certificate problem: ";
inline constexpr std::string_view k_request_timed_out = "curl: (28) ";
#endif

/// True when `error` is the system's text for a missing file or folder
/// (Windows words it differently from Wine; the code is the same).
inline bool says_no_such_file(std::string_view error) {
#ifdef _WIN32
  return error.find("(os error 2)") != std::string_view::npos || error.find("(os error 3)") != std::string_view::npos;
#else
  return error.find("No such file") != std::string_view::npos;
#endif
}

/// True when this test program runs under qemu-user, as a cross build's tests
/// do: its child processes start as copies of it (qemu makes the vfork that
/// posix_spawn uses a fork), so a program that cannot be started, a missing
/// one say, ends with status 127 rather than being reported as an error.
inline bool start_failures_unseen() { return !k_emulator.empty(); }
inline constexpr std::string_view k_start_failures_unseen =
    "under qemu-user a program that cannot be started is a child that exits with status 127, not an error";

/// Why a test that needs symbolic links is skipped where `make_symlink` fails.
inline constexpr std::string_view k_no_symlinks =
    "this system makes no symbolic links here (Wine makes none; Windows only in developer mode or as administrator)";

/// Makes `link` a symbolic link to `target` (a folder link when `folder`);
/// false where the system will not.
inline bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder = false) {
  std::error_code error;
  if (folder) {
    std::filesystem::create_directory_symlink(target, link, error);
  } else {
    std::filesystem::create_symlink(target, link, error);
  }
  return !error;
}

}  // namespace vexel::test
