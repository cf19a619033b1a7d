// The test helper on Windows. Copied as starship.exe it plays starship
// instead, where the POSIX tests use a shell script, which Windows cannot run
// as a program (see support/stand_in_starship.hpp).
#include <windows.h>
// windows.h first: tlhelp32.h builds on it.
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "support/helper/test_helper.hpp"

namespace vexel::test::helper {
namespace {

// Converts in two passes: the first call, with no buffer, gives the byte count, and the second
// fills a string of that size. Empty input returns an empty string without calling it.
std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// WriteFile may write less than asked, so what was written is dropped and the loop goes on. A
// failed call drops the rest.
void write(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return;
    bytes.remove_prefix(written);
  }
}

// Reads until ReadFile fails or reports zero bytes, which is how the end of a file or of a closed
// pipe shows.
std::string read_all(HANDLE handle) {
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

// Shares read, write and delete access, so a file another process holds open can still be read. It
// is false only when the file cannot be opened, and then text is left untouched.
bool read_file(const std::wstring& path, std::string& text) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text = read_all(file);
  ::CloseHandle(file);
  return true;
}

// Without append the file is created or truncated. With append it is opened or created with append
// access only, so each write lands after what is already there.
void write_file(const std::wstring& path, std::string_view text, bool append = false) {
  HANDLE file = ::CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  write(file, text);
  ::CloseHandle(file);
}

// GetModuleFileNameW returns the length it copied, which the resize keeps. 32768 wide characters
// is room for the longest extended path.
std::wstring own_path() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::wstring wide_current_directory() {
  std::wstring path(32768, L'\0');
  path.resize(::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
  return path;
}

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(size, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// The block is NUL-terminated strings ended by an empty one. Stepping past each terminator reaches
// the next entry, and the block is freed only after every entry is copied.
std::vector<std::wstring> wide_environment() {
  std::vector<std::wstring> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) entries.emplace_back(entry);
  ::FreeEnvironmentStringsW(strings);
  return entries;
}

// The id of the process that started this one.
DWORD parent_id() {
  // Walks a snapshot of all processes to find this one's entry and read its parent's id. The
  // result is 0 when no entry matches.
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  ::CloseHandle(snapshot);
  return parent;
}

// The sleepers this process started, by id.
std::map<long, HANDLE>& sleepers() {
  // Built on first use. start_sleeper adds process handles, and wait_for closes and removes them.
  static std::map<long, HANDLE> started;
  return started;
}

// As the shell script of the POSIX tests: records what it saw in ../record,
// prints record/output (or record/output.<second argument>) and exits with
// the status in record/status, unless record/behaviour(.<second argument>)
// says to misbehave.
int play_starship(const std::vector<std::wstring>& args) {
  std::wstring self = own_path();
  // For C:\t\bin\prog.exe this gives C:\t\bin\..\record\, a folder beside the executable's.
  std::wstring record = self.substr(0, self.find_last_of(L"\\/")) + L"\\..\\record\\";
  std::string argv;
  // One argument a line, each ended by a newline.
  for (const auto& arg : args) argv += utf8(arg) + "\n";
  write_file(record + L"argv", argv);
  write_file(record + L"cwd", current_directory() + "\n");
  std::string env;
  for (const auto& entry : environment()) env += entry + "\n";
  write_file(record + L"env", env);
  ::DeleteFileW((record + L"config").c_str());
  if (const wchar_t* config = ::_wgetenv(L"STARSHIP_CONFIG")) {
    std::string text;
    // A config that cannot be read leaves text empty, so an empty record is written.
    read_file(config, text);
    write_file(record + L"config", text);
  }
  // runs and pids are appended and gain a line each run, while parent is overwritten.
  write_file(record + L"runs", "run\n", true);
  write_file(record + L"pids", std::to_string(::GetCurrentProcessId()) + "\n", true);
  write_file(record + L"parent", std::to_string(parent_id()) + "\n");
  std::string output;
  // With a second argument "x", output.x is tried first and output is the fallback. If neither
  // exists, output stays empty.
  if (args.size() < 2 || !read_file(record + L"output." + args[1], output)) read_file(record + L"output", output);
  std::string behaviour;
  if (args.size() < 2 || !read_file(record + L"behaviour." + args[1], behaviour))
    read_file(record + L"behaviour", behaviour);
  // write_out ignores failures, so this loop ends only when the process is ended from outside.
  if (behaviour == "endless") {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "starship\n";
    for (;;) write_out(lines);
  }
  if (behaviour == "flood") {
    // A fixed block of 70000 'x' bytes takes the place of the recorded output.
    write_out(std::string(70000, 'x'));
  } else {
    write_out(output);
  }
  // Runs before the status is read, so a stopped process never exits.
  if (behaviour == "stop") stop_self();
  if (behaviour == "sleep" || behaviour == "background") {
    // The sleeper's id joins pids. With sleep this process waits for it; with background it exits
    // while the sleeper still holds the output open.
    if (long sleeper = start_sleeper(60000)) {
      write_file(record + L"pids", std::to_string(sleeper) + "\n", true);
      if (behaviour == "sleep") wait_for(sleeper);
    }
  }
  std::string status;
  read_file(record + L"status", status);
  // A missing or non-numeric status file gives atoi's 0.
  return std::atoi(status.c_str());
}

}  // namespace

void write_out(std::string_view bytes) { write(::GetStdHandle(STD_OUTPUT_HANDLE), bytes); }
void write_err(std::string_view bytes) { write(::GetStdHandle(STD_ERROR_HANDLE), bytes); }

// The stored handle is cleared, so later write_out calls get a null handle rather than the closed
// value.
void close_out() {
  ::CloseHandle(::GetStdHandle(STD_OUTPUT_HANDLE));
  ::SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

std::string read_in() { return read_all(::GetStdHandle(STD_INPUT_HANDLE)); }

std::optional<std::string> variable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return utf8(value);
}

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  for (const auto& entry : wide_environment()) entries.push_back(utf8(entry));
  return entries;
}

std::string current_directory() { return utf8(wide_current_directory()); }

long own_id() { return static_cast<long>(::GetCurrentProcessId()); }

void sleep_for_ms(unsigned ms) { ::Sleep(ms); }

void stop_self() {
  // Suspends again whenever the thread is resumed, so the process never goes on.
  for (;;) ::SuspendThread(::GetCurrentThread());
}

// A copy of this program started as "sleep MS", with the same standard handles.
long start_sleeper(unsigned ms) {
  std::wstring self = own_path();
  // The path is quoted so that spaces survive. The copy sees the two arguments "sleep" and the
  // milliseconds, so wmain sends it to run instead of playing.
  std::wstring command = L"\"" + self + L"\" sleep " + std::to_wstring(ms);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Together with the inherit flag passed to CreateProcessW, this gives the child this process's
  // standard handles.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
    return 0;
  ::CloseHandle(started.hThread);
  // The thread handle is closed at once, and the process handle is kept for wait_for.
  sleepers()[static_cast<long>(started.dwProcessId)] = started.hProcess;
  return static_cast<long>(started.dwProcessId);
}

// An id start_sleeper did not record returns at once. Otherwise the handle is waited on, closed
// and erased, so a second wait returns immediately.
void wait_for(long sleeper) {
  auto found = sleepers().find(sleeper);
  if (found == sleepers().end()) return;
  ::WaitForSingleObject(found->second, INFINITE);
  ::CloseHandle(found->second);
  sleepers().erase(found);
}

}  // namespace vexel::test::helper

int wmain(int argc, wchar_t** argv) {
  using namespace vexel::test::helper;
  std::vector<std::wstring> wide_args(argv + 1, argv + argc);
  std::wstring self = own_path();
  // The file name after the last separator.
  std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
  // The sleeper a stand-in starts is a copy named starship.exe too.
  bool sleeper = wide_args.size() == 2 && wide_args[0] == L"sleep";
  // The name is compared case-insensitively and without locale rules. Any other name, or a
  // sleeper, runs with the arguments converted to UTF-8.
  if (!sleeper && ::CompareStringOrdinal(name.c_str(), -1, L"starship.exe", -1, TRUE) == CSTR_EQUAL)
    return play_starship(wide_args);
  std::vector<std::string> args;
  for (const auto& arg : wide_args) args.push_back(utf8(arg));
  return run(args);
}
