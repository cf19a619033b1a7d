/*
 * Runs the vexel binary or another program as a Windows child process wired to three anonymous
 * pipes and collects what it writes. environment_block builds the child's UTF-16 environment with
 * names compared without regard to case; two threads running read_all drain stdout and stderr
 * while this thread writes standard input. The child then gets the hang guard to end before its
 * exit code is read, and the readers are joined.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/path.hpp"
#include "platform/win32_util.hpp"
#include "platform/windows_command_line.hpp"
#include "support/run_vexel.hpp"

namespace vexel::test {
namespace {

using platform::win32::Handle;
using platform::win32::narrow;
using platform::win32::wide;

// A hang guard, not a speed check: a healthy run ends in a fraction of a second, under Wine too.
constexpr auto k_hang_guard = std::chrono::seconds(20);

// TRUE makes the ordinal comparison ignore case, as Windows matches variable names: "Home" and
// "HOME" are the same name.
bool same_name(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The test's environment with the options' changes, names compared without regard to case.
std::wstring environment_block(const RunOptions& options) {
  // A vector rather than a map keyed by name, so that an option whose name differs only in case
  // replaces the default entry instead of sitting beside it.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> overrides;
  for (const char* name : {"HOME", "CLAUDE_HOME", "USERPROFILE", "VEXEL_LOG", "NO_COLOR", "STARSHIP_CONFIG",
                           "VEXEL_API_BASE_URL", "LOCALAPPDATA"})
    overrides.emplace_back(wide(name), std::nullopt);
  for (const auto& [name, value] : options.env) {
    std::wstring wide_name = wide(name);
    // With env {"home": "C:\\h"}, this removes the default HOME entry and adds home with that
    // value.
    std::erase_if(overrides, [&](const auto& o) { return same_name(o.first, wide_name); });
    overrides.emplace_back(wide_name, value ? std::optional<std::wstring>(wide(*value)) : std::nullopt);
  }
  std::vector<std::wstring> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::wstring_view text = entry;
    // The search for '=' starts at index 1 because the block holds entries whose names begin with
    // '=', such as per-drive folders: for "=C:=C:\\x" the name is "=C:".
    std::wstring_view name = text.substr(0, text.find(L'=', 1));
    if (std::none_of(overrides.begin(), overrides.end(), [&](const auto& o) { return same_name(o.first, name); }))
      entries.emplace_back(text);
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : overrides)
    if (value) entries.push_back(name + L"=" + *value);
  std::wstring block;
  for (const auto& entry : entries) block += entry + L'\0';
  // Each entry ends in a NUL and one more NUL ends the block, the layout CreateProcessW reads with
  // CREATE_UNICODE_ENVIRONMENT.
  return block + L'\0';
}

// Reads until ReadFile fails or returns no bytes; a pipe whose write ends are all closed fails
// with a broken pipe, which ends the loop.
void read_all(HANDLE pipe, std::string* sink) {
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) sink->append(buffer, read);
}

}  // namespace

RunResult run_vexel(const RunOptions& options) {
  RunResult result;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE raw[6] = {};
  if (!::CreatePipe(&raw[0], &raw[1], &inheritable, 0) || !::CreatePipe(&raw[2], &raw[3], &inheritable, 0) ||
      !::CreatePipe(&raw[4], &raw[5], &inheritable, 0))
    return result;
  Handle in_read(raw[0]), in_write(raw[1]), out_read(raw[2]), out_write(raw[3]), err_read(raw[4]), err_write(raw[5]);
  // Every pipe end was made inheritable; clearing the flag on the three ends this process keeps
  // stops the child holding copies that would keep its own pipes open.
  for (HANDLE ours : {in_write.get(), out_read.get(), err_read.get()})
    ::SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  // A stdin file replaces the pipe's read end and is opened inheritable so the child receives it.
  if (!options.stdin_file.empty()) {
    in_read.reset(::CreateFileW(options.stdin_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!in_read) return result;
  }
  if (!options.stdout_file.empty()) {
    out_write.reset(::CreateFileW(options.stdout_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!out_write) return result;
  }
  // No reader left at all, so the child's first write meets a broken pipe.
  if (options.stdout_reader_gone || !options.stdout_file.empty()) out_read.reset();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // With no_stdin the child gets no standard input handle at all.
  startup.hStdInput = options.no_stdin ? nullptr : in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = err_write.get();
  const std::filesystem::path program =
      options.program.empty() ? platform::path_from_utf8(VEXEL_BINARY) : options.program;
  // windows_command_line builds the command line from the program's UTF-8 path and the arguments,
  // so its first word is the program; CreateProcessW runs program.c_str() itself.
  std::wstring command_line = wide(platform::windows_command_line(platform::path_to_utf8(program), options.args));
  std::wstring environment = environment_block(options);
  std::wstring cwd = options.cwd.native();
  PROCESS_INFORMATION started{};
  // bInheritHandles TRUE hands the inheritable ends in startup to the child; CREATE_NO_WINDOW
  // keeps a console child from opening a window. On failure the default result (status -1) comes
  // back and the Handles close every end.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &started))
    return result;
  Handle process(started.hProcess), thread(started.hThread);
  // The child's ends are closed here so each pipe ends once the child and its descendants close
  // theirs; while this process held them, read_all would never see the end.
  in_read.reset();
  out_write.reset();
  err_write.reset();

  // The readers start before stdin is written, so a child that writes a lot before reading its
  // input does not fill a pipe while this thread sits in WriteFile.
  std::thread out_reader(read_all, out_read.get(), &result.out), err_reader(read_all, err_read.get(), &result.err);
  // With a stdin file or no stdin the pipe has no reader, so its write end is closed and any
  // stdin_text write fails at once and stops the loop.
  if (!options.stdin_file.empty() || options.no_stdin) in_write.reset();
  std::string_view pending = options.stdin_text;
  while (!pending.empty()) {
    DWORD written = 0;
    if (!::WriteFile(in_write.get(), pending.data(), static_cast<DWORD>(pending.size()), &written, nullptr)) break;
    pending.remove_prefix(written);
  }
  if (!options.keep_stdin_open) in_write.reset();

  auto guard_ms = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(k_hang_guard).count());
  // The 20 s guard is 20000 ms; past it the child is terminated with status 1 and waited on, so
  // the exit code read below is final.
  if (::WaitForSingleObject(process.get(), guard_ms) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
    result.killed = true;
  }
  // Joining waits for both pipes to end, which takes every process holding a write end: a
  // descendant that keeps stdout open, like a sleeper, holds this up until it ends.
  out_reader.join();
  err_reader.join();
  // With keep_stdin_open the write end was still open until here, after the child ended.
  in_write.reset();
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  result.status = static_cast<int>(code);
  return result;
}

}  // namespace vexel::test
