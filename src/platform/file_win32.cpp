// _CRT_RAND_S must come before the C runtime's headers: it declares rand_s.
#define _CRT_RAND_S
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {
namespace {

using win32::Handle;

constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Names a temporary file tries: random names all but never clash, but without
// a random source they come from the process id and the clock, which may.
constexpr int k_temporary_name_attempts = 4;
// FileDispositionInfoEx (Windows 10 1607), which mingw-w64 declares only for
// a _WIN32_WINNT that no release of Windows 10 has.
constexpr auto k_file_disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
// FileRenameInfoEx and its flags (Windows 10 1607), likewise.
constexpr auto k_file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD k_rename_flag_replace_if_exists = 0x1;
constexpr DWORD k_rename_flag_posix_semantics = 0x2;
// FILETIME counts 100-nanosecond intervals since 1601-01-01.
constexpr std::int64_t k_ticks_1601_to_1970 = 116'444'736'000'000'000;

tl::expected<void, std::string> last_error() { return tl::unexpected(win32::last_error_text()); }

std::chrono::system_clock::time_point time_point_of(FILETIME time) {
  auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks - k_ticks_1601_to_1970)));
}

tl::expected<void, std::string> write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1 << 20));
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr)) return last_error();
    content.remove_prefix(written);
  }
  return {};
}

// A security function. Windows 8 and later keep them in kernelbase.dll, which
// every process has loaded; Windows 7 in advapi32.dll, loaded when first used.
template <class Function>
Function* security_function(const char* name) {
  if (auto* function = win32::system_function<Function>(L"kernelbase.dll", name)) return function;
  return win32::system_function<Function>(L"advapi32.dll", name);
}

// A descriptor whose access list names the user running vexel alone, and
// which inherits nothing from the folder.
class OwnerOnlyDescriptor {
 public:
  bool build() {
    auto open_token = security_function<decltype(::OpenProcessToken)>("OpenProcessToken");
    auto token_information = security_function<decltype(::GetTokenInformation)>("GetTokenInformation");
    auto sid_length = security_function<decltype(::GetLengthSid)>("GetLengthSid");
    auto initialize_acl = security_function<decltype(::InitializeAcl)>("InitializeAcl");
    auto allow = security_function<decltype(::AddAccessAllowedAce)>("AddAccessAllowedAce");
    auto initialize = security_function<decltype(::InitializeSecurityDescriptor)>("InitializeSecurityDescriptor");
    auto set_dacl = security_function<decltype(::SetSecurityDescriptorDacl)>("SetSecurityDescriptorDacl");
    auto set_control = security_function<decltype(::SetSecurityDescriptorControl)>("SetSecurityDescriptorControl");
    if (!open_token || !token_information || !sid_length || !initialize_acl || !allow || !initialize || !set_dacl ||
        !set_control)
      return false;

    HANDLE raw_token = nullptr;
    if (!open_token(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return false;
    Handle token(raw_token);
    DWORD size = 0;
    token_information(token.get(), TokenUser, nullptr, 0, &size);
    m_user.resize(size);
    if (size == 0 || !token_information(token.get(), TokenUser, m_user.data(), size, &size)) return false;
    PSID sid = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;

    m_acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid_length(sid));
    return initialize_acl(reinterpret_cast<ACL*>(m_acl.data()), static_cast<DWORD>(m_acl.size()), ACL_REVISION) &&
           allow(reinterpret_cast<ACL*>(m_acl.data()), ACL_REVISION, FILE_ALL_ACCESS, sid) &&
           initialize(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           set_dacl(&m_descriptor, TRUE, reinterpret_cast<ACL*>(m_acl.data()), FALSE) &&
           set_control(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
  SECURITY_DESCRIPTOR* get() { return &m_descriptor; }

 private:
  std::vector<unsigned char> m_user;
  std::vector<unsigned char> m_acl;
  SECURITY_DESCRIPTOR m_descriptor{};
};

// Gives `replacement` the access list of `original` when the owner set one of
// its own (a protected list, which no longer follows the folder's): a file
// made private stays private. Any other list is the folder's, which the
// replacement, created in the same folder, inherits anyway.
tl::expected<void, std::string> keep_private_access(HANDLE original, HANDLE replacement) {
  auto get = security_function<decltype(::GetKernelObjectSecurity)>("GetKernelObjectSecurity");
  auto set = security_function<decltype(::SetKernelObjectSecurity)>("SetKernelObjectSecurity");
  auto control_of = security_function<decltype(::GetSecurityDescriptorControl)>("GetSecurityDescriptorControl");
  if (!get || !set || !control_of) return {};
  DWORD size = 0;
  get(original, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<unsigned char> descriptor(size);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (size == 0 || !get(original, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
      !control_of(descriptor.data(), &control, &revision))
    return last_error();
  if ((control & SE_DACL_PROTECTED) == 0) return {};
  if (!set(replacement, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, descriptor.data()))
    return last_error();
  return {};
}

// Gives the open file `file` the name `target` with POSIX semantics, in place
// of a file there even when it is open; false where Windows or the file
// system knows no such rename.
bool rename_over(HANDLE file, const std::filesystem::path& target) {
  std::wstring name = std::filesystem::absolute(target).native();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The Flags member that FileRenameInfoEx reads where FILE_RENAME_INFO has ReplaceIfExists.
  DWORD flags = k_rename_flag_replace_if_exists | k_rename_flag_posix_semantics;
  std::memcpy(rename, &flags, sizeof flags);
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, k_file_rename_info_ex, rename, static_cast<DWORD>(buffer.size()));
}

// Why creating a new file failed: the operating system's text, and whether
// only the name was taken, so that another name may do.
struct CreationFailure {
  std::string text;
  bool name_taken = false;
};

tl::expected<void, CreationFailure> create_private_file(const std::filesystem::path& path, std::string_view content) {
  OwnerOnlyDescriptor descriptor;
  if (!descriptor.build()) return tl::unexpected(CreationFailure{win32::last_error_text()});
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  // CREATE_NEW also refuses a dangling link, so nothing planted at the name is followed.
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    DWORD error = ::GetLastError();
    return tl::unexpected(
        CreationFailure{win32::error_text(error), error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS});
  }
  auto written = write_all(file.get(), content);
  file.reset();
  if (written) return {};
  // A partial copy is not left behind in the shared folder.
  ::DeleteFileW(path.c_str());
  return tl::unexpected(CreationFailure{std::move(written.error())});
}

// Whether `path` itself (a link not followed) is a folder.
bool is_folder_entry(const std::filesystem::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file a link at `path` leads to, followed to its end; `path` itself when it is no link.
tl::expected<std::filesystem::path, std::string> final_target(const std::filesystem::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return tl::unexpected(win32::last_error_text());
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(file.get(), target.data(), static_cast<DWORD>(target.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return tl::unexpected(win32::last_error_text());
    if (length < target.size()) {
      target.resize(length);
      return std::filesystem::path(target);
    }
    target.resize(length);
  }
}

}  // namespace

tl::expected<FileInfo, std::string> file_info(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return tl::unexpected(win32::last_error_text());
  auto type_of = [](DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::folder : EntryType::regular;
  };
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return FileInfo{time_point_of(data.ftLastWriteTime), type_of(data.dwFileAttributes)};
  // A link: the metadata of what it leads to.
  Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return tl::unexpected(win32::last_error_text());
  return FileInfo{time_point_of(info.ftLastWriteTime), type_of(info.dwFileAttributes)};
}

bool entry_exists(const std::string& path) {
  std::wstring name = win32::wide(path);
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A link exists when what it leads to does.
  Handle file(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return static_cast<bool>(file);
}

tl::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // Shared for deletion too, so a concurrent render can rename its new copy
  // over this one while it is read (the read sees the old content whole).
  // Backup semantics open a folder as well, to report it as what it is.
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ, k_share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr));
  if (!file) return tl::unexpected(win32::last_error_text());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return tl::unexpected(std::string("not a regular file"));
  const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
  std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return tl::unexpected(too_large);

  std::string content;
  content.reserve(static_cast<std::size_t>(size));
  char buffer[16384];
  for (;;) {
    // One byte past the bound tells a file that grew since it was measured.
    DWORD want = static_cast<DWORD>(std::min(sizeof buffer, max_bytes + 1 - content.size()));
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer, want, &read, nullptr)) return tl::unexpected(win32::last_error_text());
    if (read == 0) break;
    content.append(buffer, read);
    if (content.size() > max_bytes) return tl::unexpected(too_large);
  }
  return content;
}

tl::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view content) {
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_error();
  return write_all(file.get(), content);
}

tl::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view content,
                                             LinkAtPath link, Durability durability) {
  std::filesystem::path target = path;
  if (link == LinkAtPath::follow) {
    auto followed = final_target(path);
    if (!followed) return tl::unexpected(followed.error());
    target = std::move(*followed);
  }
  if (is_folder_entry(target)) return tl::unexpected(std::string("not a regular file"));

  std::filesystem::path temporary = target;
  temporary += win32::wide(temporary_suffix());
  // CREATE_NEW: nothing planted at the name, a link least of all, is ever written through.
  Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | WRITE_DAC | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return last_error();
  auto fail = [&](std::string error) -> tl::expected<void, std::string> {
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return tl::unexpected(std::move(error));
  };
  Handle original(::CreateFileW(target.c_str(), READ_CONTROL, k_share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (original) {
    if (auto kept = keep_private_access(original.get(), file.get()); !kept) return fail(kept.error());
    original.reset();
  }
  if (auto written = write_all(file.get(), content); !written) return fail(written.error());
  if (durability == Durability::sync && !::FlushFileBuffers(file.get())) return fail(win32::last_error_text());
  // Readers open their files shared for deletion, so that a rename with POSIX
  // semantics (Windows 10 and later, NTFS) can replace the old file while one
  // of them reads it: the reader keeps the old content whole.
  if (rename_over(file.get(), target)) return {};
  if (!::CloseHandle(file.release())) return fail(win32::last_error_text());
  // Elsewhere a file that is open cannot be replaced: readers hold a cache for
  // moments only, so a few short tries get past them.
  for (DWORD pause = 2;; pause *= 2) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || pause > 32)
      return fail(win32::error_text(error));
    ::Sleep(pause);
  }
}

tl::expected<void, std::string> create_new_file(const std::filesystem::path& path, std::string_view content) {
  auto created = create_private_file(path, content);
  if (!created) return tl::unexpected(std::move(created.error().text));
  return {};
}

tl::expected<std::filesystem::path, std::string> create_temporary_file(const std::filesystem::path& folder,
                                                                       std::string_view prefix, std::string_view suffix,
                                                                       std::string_view content) {
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path path = folder / win32::wide(std::string(prefix) + random_name_part() + std::string(suffix));
    auto created = create_private_file(path, content);
    if (created) return path;
    if (!created.error().name_taken || attempt == k_temporary_name_attempts)
      return tl::unexpected(std::move(created.error().text));
  }
}

tl::expected<void, std::string> create_folders(const std::filesystem::path& path) {
  // The missing folders, deepest first. Walked rather than recursed: a
  // transcript path from a session document may hold thousands of components.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = path; !at.empty();) {
    DWORD attributes = ::GetFileAttributesW(at.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return tl::unexpected(win32::error_text(ERROR_DIRECTORY));
      break;
    }
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return tl::unexpected(win32::error_text(error));
    std::filesystem::path parent = at.parent_path();
    missing.push_back(std::move(at));
    if (parent == missing.back()) break;
    at = std::move(parent);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (::CreateDirectoryW(folder->c_str(), nullptr)) continue;
    DWORD error = ::GetLastError();
    // Made meanwhile by another process, or named again through "..".
    DWORD attributes = ::GetFileAttributesW(folder->c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    return tl::unexpected(win32::error_text(error));
  }
  return {};
}

tl::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A link to a folder (a junction too) is a folder entry, removed as one; a
  // real folder is refused by DeleteFileW.
  bool folder_link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                     (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!(folder_link ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str()))) return last_error();
  return {};
}

tl::expected<void, std::string> remove_program(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str())) return {};
  DWORD refused = ::GetLastError();
  // Access denied is what Windows answers for the file of a running program,
  // which `vexel uninstall` usually is: the file can still be renamed on its
  // volume. Into the temporary folder, which Windows' clean-up empties, else
  // beside itself. Windows gives the same answer for a folder, which is
  // reported and stays where it is, contents and all: never moved.
  if (refused != ERROR_ACCESS_DENIED || is_folder_entry(path)) return tl::unexpected(win32::error_text(refused));
  std::wstring aside_name = L"vexel-removed-" + win32::wide(random_name_part()) + L".exe";
  std::wstring temporary(MAX_PATH + 1, L'\0');
  temporary.resize(::GetTempPathW(static_cast<DWORD>(temporary.size()), temporary.data()));
  std::filesystem::path aside = std::filesystem::path(temporary) / aside_name;
  if (temporary.empty() || !::MoveFileExW(path.c_str(), aside.c_str(), 0)) {
    aside = path.parent_path() / aside_name;
    if (!::MoveFileExW(path.c_str(), aside.c_str(), 0)) return tl::unexpected(win32::error_text(refused));
  }
  // Where Windows deletes with POSIX semantics (Windows 10 and later, NTFS),
  // the moved file goes at once; otherwise it waits in the temporary folder,
  // or, for an administrator, until the next restart.
  Handle moved(
      ::CreateFileW(aside.c_str(), DELETE, k_share_all, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                       FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (!moved ||
      !::SetFileInformationByHandle(moved.get(), k_file_disposition_info_ex, &disposition, sizeof disposition))
    ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return {};
}

tl::expected<void, std::string> install_program(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temporary = path;
  temporary += win32::wide(temporary_suffix());
  // CREATE_NEW: nothing planted at the name, a link least of all, is ever written through.
  Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return last_error();
  auto fail = [&](std::string error) -> tl::expected<void, std::string> {
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return tl::unexpected(std::move(error));
  };
  if (auto written = write_all(file.get(), content); !written) return fail(written.error());
  if (!::FlushFileBuffers(file.get())) return fail(win32::last_error_text());
  if (rename_over(file.get(), path)) return {};
  if (!::CloseHandle(file.release())) return fail(win32::last_error_text());
  if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  DWORD refused = ::GetLastError();
  // Access denied is what Windows answers for the file of a running program
  // (a status line being rendered by the copy this replaces): that file moves
  // out of the way, and its name is free for the new one.
  if (refused != ERROR_ACCESS_DENIED) return fail(win32::error_text(refused));
  if (auto moved = remove_program(path); !moved) return fail(moved.error());
  if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return fail(win32::last_error_text());
  return {};
}

namespace {

// An entry as a folder listing shows it: its attributes and, for a reparse
// point, its tag, which tells a link from a file that merely lives elsewhere
// (a cloud placeholder).
struct Entry {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  bool is_link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag); }
  bool is_folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

Entry entry_of(const WIN32_FIND_DATAW& found) {
  return {found.dwFileAttributes, (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0};
}

std::optional<Entry> entry_of(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(find);
  return entry_of(found);
}

// Deletes one entry, a folder's content first unless the folder is a link.
// Written out rather than left to std::filesystem::remove_all, whose mingw
// form follows junctions.
void remove_entry(const std::wstring& path, const Entry& entry, std::optional<std::string>& first_error) {
  auto note_failure = [&] {
    if (!first_error) first_error = win32::last_error_text();
  };
  // A read-only file is deleted too, as rm would on POSIX.
  if ((entry.attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ::SetFileAttributesW(path.c_str(), entry.attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!entry.is_folder()) {
    if (!::DeleteFileW(path.c_str())) note_failure();
    return;
  }
  if (!entry.is_link()) {
    std::vector<std::pair<std::wstring, Entry>> children;
    WIN32_FIND_DATAW found{};
    HANDLE find = ::FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
      note_failure();
    } else {
      do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") children.emplace_back(path + L"\\" + found.cFileName, entry_of(found));
      } while (::FindNextFileW(find, &found));
      if (::GetLastError() != ERROR_NO_MORE_FILES) note_failure();
      ::FindClose(find);
    }
    for (const auto& [child, child_entry] : children) remove_entry(child, child_entry, first_error);
  }
  if (!::RemoveDirectoryW(path.c_str())) note_failure();
}

}  // namespace

bool is_plain_folder(const std::filesystem::path& path) {
  std::optional<Entry> entry = entry_of(path.native());
  return entry && entry->is_folder() && !entry->is_link();
}

tl::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
  std::optional<Entry> entry = entry_of(path.native());
  if (!entry) return last_error();
  std::optional<std::string> first_error;
  remove_entry(path.native(), *entry, first_error);
  if (first_error) return tl::unexpected(*first_error);
  return {};
}

std::string random_name_part() {
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string text;
  for (int half = 0; half < 2; ++half) {
    unsigned int value = 0;
    // Without a random source the name is still unique enough for exclusive
    // creation to settle any clash; only its secrecy is lost.
    if (::rand_s(&value) != 0) value = ::GetCurrentProcessId() ^ static_cast<unsigned int>(::GetTickCount64()) ^ half;
    for (int shift = 28; shift >= 0; shift -= 4) text += k_digits[(value >> shift) & 0xf];
  }
  return text;
}

}  // namespace vexel::platform
