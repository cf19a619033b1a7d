// What Windows does differently with files: sharing modes, access lists,
// reparse points, and a running program's file.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/win32_util.hpp"
#include "support/helper_program.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/windows.hpp"

namespace vexel::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using win32::Handle;

std::string read_handle(HANDLE file) {
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[256];
  DWORD read = 0;
  ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  return std::string(buffer, read);
}

// A reader holds the file open as read_file does: the new content still
// takes the name, and the reader goes on seeing the old content whole.
TEST(ReplaceFileWindows, AReaderHoldingTheFileNeverStopsAReplacement) {
  if (test::running_under_wine())
    GTEST_SKIP() << "Wine renames with no POSIX semantics, and over no file a reader holds open";
  TempDir dir;
  auto path = dir.write("cache", "old content");
  Handle reader(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(replace_file(path, "new")) << win32::last_error_text();
  EXPECT_EQ(read_handle(reader.get()), "old content");
  EXPECT_EQ(read_text(path), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The access list of a file: its entries, and whether it follows the folder's.
struct AccessList {
  bool is_protected = false;
  std::vector<std::pair<std::string, DWORD>> allowed;  // the SID as text, the rights
};

std::string sid_text(PSID sid) {
  char* text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  ::LocalFree(text);
  return result;
}

AccessList access_list_of(const fs::path& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  AccessList list;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
    return list;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  list.is_protected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
    list.allowed.emplace_back(sid_text(&allowed->SidStart), allowed->Mask);
  }
  ::LocalFree(descriptor);
  return list;
}

std::string current_user_sid() {
  HANDLE raw = nullptr;
  ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw);
  Handle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  ::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size);
  return sid_text(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

// The temporary starship configuration, in a folder every user may write to,
// is the user's alone, and is never made where something already stands.
TEST(CreateNewFileWindows, IsExclusiveAndReadableByTheUserAlone) {
  TempDir dir;
  auto path = create_temporary_file(dir.path(), "vexel_starship_", ".toml", "content");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(read_text(*path), "content");
  EXPECT_FALSE(create_new_file(*path, "again"));
  EXPECT_EQ(read_text(*path), "content");

  AccessList list = access_list_of(*path);
  if (test::running_under_wine() && !list.is_protected)
    GTEST_SKIP() << "Wine keeps no access list of its own for a file";
  EXPECT_TRUE(list.is_protected);
  ASSERT_EQ(list.allowed.size(), 1u);
  EXPECT_EQ(list.allowed[0].first, current_user_sid());
  EXPECT_EQ(list.allowed[0].second & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
}

// A file its owner made private (an access list of its own) stays private
// when its content is replaced; any other takes the folder's, as before.
TEST(ReplaceFileWindows, APrivateFileStaysPrivate) {
  TempDir dir;
  auto path = dir.path() / "settings.json";
  ASSERT_TRUE(create_new_file(path, "old"));  // private, as the test above shows
  AccessList before = access_list_of(path);
  if (!before.is_protected) GTEST_SKIP() << "Wine keeps no access list of its own for a file";
  ASSERT_TRUE(replace_file(path, "new", LinkAtPath::follow, Durability::sync));
  EXPECT_EQ(read_text(path), "new");
  AccessList after = access_list_of(path);
  EXPECT_TRUE(after.is_protected);
  EXPECT_EQ(after.allowed, before.allowed);
}

// Makes `link` a junction to the folder `target`; false where the system will not.
bool make_junction(const fs::path& target, const fs::path& link) {
  fs::create_directory(link);
  Handle folder(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) return false;
  std::wstring substitute = L"\\??\\" + fs::absolute(target).native();
  std::wstring print = fs::absolute(target).native();
  // REPARSE_DATA_BUFFER's mount point form: the two names, each followed by a NUL.
  std::vector<unsigned char> buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
  auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<unsigned char>(value);
    buffer[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) buffer[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  put32(0, IO_REPARSE_TAG_MOUNT_POINT);
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));
  put16(14, print.size() * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
              (print.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  return ::DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                           nullptr, 0, &returned, nullptr);
}

// The cache folders' walk deletes whatever a folder holds, read-only files
// included, and never follows a junction: the junction goes, its target stays.
TEST(RemoveTreeWindows, DeletesEverythingAndNeverFollowsAJunction) {
  TempDir dir;
  dir.write("tree/a/b/file", "x");
  auto read_only = dir.write("tree/read-only", "y");
  ::SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(is_plain_folder(dir.path() / "tree"));
  EXPECT_FALSE(is_plain_folder(read_only));
  EXPECT_FALSE(is_plain_folder(dir.path() / "missing"));
  ASSERT_TRUE(remove_tree(dir.path() / "tree"));
  EXPECT_FALSE(fs::exists(dir.path() / "tree"));

  auto kept = dir.write("elsewhere/kept", "kept");
  dir.write("tree/inner", "x");
  if (!make_junction(dir.path() / "elsewhere", dir.path() / "tree/junction"))
    GTEST_SKIP() << "this system makes no junctions (Wine makes none)";
  EXPECT_FALSE(is_plain_folder(dir.path() / "tree/junction"));
  ASSERT_TRUE(remove_tree(dir.path() / "tree"));
  EXPECT_FALSE(fs::exists(dir.path() / "tree"));
  EXPECT_EQ(read_text(kept), "kept");
  // A junction given itself is removed as a link.
  ASSERT_TRUE(make_junction(dir.path() / "elsewhere", dir.path() / "junction"));
  ASSERT_TRUE(remove_tree(dir.path() / "junction"));
  EXPECT_EQ(read_text(kept), "kept");
}

// Starts `program`, a copy of the test helper, sleeping for a minute; no
// handles when it cannot be started.
PROCESS_INFORMATION start_sleeping(const fs::path& program) {
  std::wstring command = L"\"" + program.native() + L"\" sleep 60000";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &started))
    return {};
  return started;
}

// Windows refuses to delete the file of a running program: it is moved out
// of the way, into the temporary folder, and its name is free at once.
TEST(RemoveProgramWindows, ARunningProgramsFileLeavesItsPlace) {
  TempDir dir, temporary;
  test::ScopedEnv tmp("TMP", path_to_utf8(temporary.path()));
  auto program = dir.path() / "vexel.exe";
  fs::copy_file(test::test_helper(), program);
  PROCESS_INFORMATION started = start_sleeping(program);
  ASSERT_NE(started.hProcess, nullptr);
  Handle process(started.hProcess), thread(started.hThread);
  ASSERT_FALSE(remove_file(program)) << "a running program's file was deleted in place";

  ASSERT_TRUE(remove_program(program));
  EXPECT_FALSE(fs::exists(program));
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program still runs";
  // Moved, then deleted where Windows allows it, else left in the temporary folder.
  for (const auto& entry : fs::directory_iterator(temporary.path()))
    EXPECT_TRUE(path_to_utf8(entry.path().filename()).starts_with("vexel-removed-")) << entry.path();
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 10000);

  // A file nobody runs is deleted in place; a missing one is an error.
  auto idle = dir.write("idle.exe", "x");
  ASSERT_TRUE(remove_program(idle));
  EXPECT_FALSE(fs::exists(idle));
  EXPECT_FALSE(remove_program(idle));
}

// Windows will not replace the file of a running program (a status line
// being rendered by the copy `vexel init` refreshes): it moves out of the way.
TEST(InstallProgramWindows, ARunningProgramIsReplaced) {
  TempDir dir, temporary;
  test::ScopedEnv tmp("TMP", path_to_utf8(temporary.path()));
  auto program = dir.path() / "vexel.exe";
  fs::copy_file(test::test_helper(), program);
  PROCESS_INFORMATION started = start_sleeping(program);
  ASSERT_NE(started.hProcess, nullptr);
  Handle process(started.hProcess), thread(started.hThread);

  ASSERT_TRUE(install_program(program, "the new program"));
  EXPECT_EQ(read_text(program), "the new program");
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program still runs";
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 10000);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), program.filename()) << "left beside it";
}

}  // namespace
}  // namespace vexel::platform
