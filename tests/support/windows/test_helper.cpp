// A small program the Windows tests start where the POSIX tests start shell
// scripts, which Windows cannot run as programs. Copied as starship.exe it
// plays starship (see support/stand_in_starship.hpp), run with --version
// another vexel (see support/stand_in_vexel.hpp); otherwise its first
// argument names what it does (see `main`). Text goes out as UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: tlhelp32.h builds on it.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

void write(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return;
    bytes.remove_prefix(written);
  }
}
void out(std::string_view bytes) { write(::GetStdHandle(STD_OUTPUT_HANDLE), bytes); }
void err(std::string_view bytes) { write(::GetStdHandle(STD_ERROR_HANDLE), bytes); }

std::string read_all(HANDLE handle) {
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

bool read_file(const std::wstring& path, std::string& text) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text = read_all(file);
  ::CloseHandle(file);
  return true;
}

void write_file(const std::wstring& path, std::string_view text, bool append = false) {
  HANDLE file = ::CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  write(file, text);
  ::CloseHandle(file);
}

std::wstring own_path() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::wstring current_directory() {
  std::wstring path(32768, L'\0');
  path.resize(::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
  return path;
}

std::vector<std::wstring> environment() {
  std::vector<std::wstring> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) entries.emplace_back(entry);
  ::FreeEnvironmentStringsW(strings);
  return entries;
}

// The id of the process that started this one.
DWORD parent_id() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  ::CloseHandle(snapshot);
  return parent;
}

// Starts a copy of this program that sleeps a minute with the same standard
// handles (so holding the output open), and returns its handle.
HANDLE start_sleeper() {
  std::wstring self = own_path();
  std::wstring command = L"\"" + self + L"\" sleep 60000";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
    return nullptr;
  ::CloseHandle(started.hThread);
  return started.hProcess;
}

// As the shell script of the POSIX tests: records what it saw in ../record,
// prints record/output (or record/output.<second argument>) and exits with
// the status in record/status, unless record/behaviour(.<second argument>)
// says to misbehave.
int play_starship(const std::vector<std::wstring>& args) {
  std::wstring self = own_path();
  std::wstring record = self.substr(0, self.find_last_of(L"\\/")) + L"\\..\\record\\";
  std::string argv;
  for (const auto& arg : args) argv += utf8(arg) + "\n";
  write_file(record + L"argv", argv);
  write_file(record + L"cwd", utf8(current_directory()) + "\n");
  std::string env;
  for (const auto& entry : environment()) env += utf8(entry) + "\n";
  write_file(record + L"env", env);
  ::DeleteFileW((record + L"config").c_str());
  if (const wchar_t* config = ::_wgetenv(L"STARSHIP_CONFIG")) {
    std::string text;
    read_file(config, text);
    write_file(record + L"config", text);
  }
  write_file(record + L"runs", "run\n", true);
  write_file(record + L"pids", std::to_string(::GetCurrentProcessId()) + "\n", true);
  write_file(record + L"parent", std::to_string(parent_id()) + "\n");
  std::string output;
  if (args.size() < 2 || !read_file(record + L"output." + args[1], output)) read_file(record + L"output", output);
  std::string behaviour;
  if (args.size() < 2 || !read_file(record + L"behaviour." + args[1], behaviour))
    read_file(record + L"behaviour", behaviour);
  if (behaviour == "endless") {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "starship\n";
    for (;;) out(lines);
  }
  if (behaviour == "flood") {
    out(std::string(70000, 'x'));
  } else {
    out(output);
  }
  if (behaviour == "stop") ::SuspendThread(::GetCurrentThread());  // stuck for good, as SIGSTOP leaves it
  if (behaviour == "sleep" || behaviour == "background") {
    HANDLE sleeper = start_sleeper();
    if (sleeper != nullptr) {
      write_file(record + L"pids", std::to_string(::GetProcessId(sleeper)) + "\n", true);
      if (behaviour == "sleep") ::WaitForSingleObject(sleeper, INFINITE);
    }
  }
  std::string status;
  read_file(record + L"status", status);
  return std::atoi(status.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  std::wstring self = own_path();
  std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
  // The sleeper a stand-in starts is a copy named starship.exe too.
  bool sleeper = args.size() == 2 && args[0] == L"sleep";
  if (!sleeper && ::CompareStringOrdinal(name.c_str(), -1, L"starship.exe", -1, TRUE) == CSTR_EQUAL)
    return play_starship(args);
  if (args.empty()) return 125;
  const std::wstring& mode = args[0];
  std::vector<std::wstring> rest(args.begin() + 1, args.end());

  if (mode == L"--version") {  // as another vexel: the file beside it named <its own name>.version
    std::string text;
    read_file(self + L".version", text);
    out(text);
    return 0;
  }
  if (mode == L"print-args") {  // each argument and "|"; "err" on standard error; status 3
    for (const auto& arg : rest) out(utf8(arg) + "|");
    err("err");
    return 3;
  }
  if (mode == L"where") {  // working folder, the variable named, then standard input; "oops" on standard error
    const wchar_t* value = ::_wgetenv(rest.at(0).c_str());
    out(utf8(current_directory()) + "\n" + (value != nullptr ? utf8(value) : "(unset)") + "\n");
    out(read_all(::GetStdHandle(STD_INPUT_HANDLE)));
    err("oops\n");
    return 0;
  }
  if (mode == L"environment") {  // every variable, one per line, in the order the block holds them
    for (const auto& entry : environment()) out(utf8(entry) + "\n");
    return 0;
  }
  if (mode == L"cat") {
    out(read_all(::GetStdHandle(STD_INPUT_HANDLE)));
    return 0;
  }
  if (mode == L"sleep") {
    ::Sleep(static_cast<DWORD>(std::stoul(rest.at(0))));
    return 0;
  }
  if (mode == L"print-bytes") {  // N bytes ("endless": without end) on standard output, or error with "stderr"
    void (*print)(std::string_view) = rest.size() > 1 && rest[1] == L"stderr" ? err : out;
    if (rest.at(0) == L"endless") {
      for (std::string chunk(9000, 'y');;) print(chunk);
    }
    print(std::string(std::stoul(rest.at(0)), 'x'));
    return 0;
  }
  if (mode == L"stuck") {  // its id, then stopped for good
    out(std::to_string(::GetCurrentProcessId()) + "\n");
    ::SuspendThread(::GetCurrentThread());
    return 0;
  }
  if (mode == L"wait-for-sleeper") {  // its id and a sleeper's, then waits for the sleeper
    HANDLE sleeper = start_sleeper();
    out(std::to_string(::GetCurrentProcessId()) + "\n" + std::to_string(::GetProcessId(sleeper)) + "\n");
    ::WaitForSingleObject(sleeper, INFINITE);
    return 0;
  }
  if (mode == L"leave-sleeper") {  // a sleeper holding the output, then "done" and status 3 at once
    HANDLE sleeper = start_sleeper();
    out(std::to_string(::GetProcessId(sleeper)) + "\ndone\n");
    err("err\n");
    return 3;
  }
  return 125;
}
