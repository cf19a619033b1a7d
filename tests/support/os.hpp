#pragma once

// What differs between the systems the tests run on, in one place: the
// values are in os_posix.cpp and os_win32.cpp.

#include <filesystem>
#include <string_view>

namespace vexel::test {

/// The device that reads as empty and swallows every write ("/dev/null", "NUL").
extern const char* const k_null_device;

/// How the HTTPS client words two failures: curl on POSIX, WinHTTP on Windows.
extern const std::string_view k_untrusted_certificate;
extern const std::string_view k_request_timed_out;

/// True when `error` is the system's text for a missing file or folder
/// (Windows words it differently from Wine; the code is the same).
bool says_no_such_file(std::string_view error);

/// Whether file modes can keep this process out of a file or folder: on POSIX
/// unless it runs as root; not on Windows, which keeps access lists instead
/// (and Wine does not enforce them).
bool file_modes_restrict_this_process();

/// Why a test that needs symbolic links is skipped where `make_symlink` fails.
inline constexpr std::string_view k_no_symlinks =
    "this system makes no symbolic links here (Wine makes none; Windows only in developer mode or as administrator)";

/// What a symbolic link leads to: Windows makes the two kinds differently.
enum class LinkTo { file, folder };

/// Makes `link` a symbolic link to `target`; false where the system will not.
bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& link, LinkTo kind = LinkTo::file);

}  // namespace vexel::test
